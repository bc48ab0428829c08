// findBy… and waitFor wait on conditions; on a loaded machine (every test file at once) a condition
// can take longer than the library's one second to come true, so they wait up to ten.
import { configure } from "@testing-library/dom";

configure({ asyncUtilTimeout: 10_000 });
