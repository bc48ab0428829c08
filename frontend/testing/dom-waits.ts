import { configure } from "@testing-library/react";

// Screens under test wait on real SQLite and real timers; on a machine busy with other builds a
// `findBy…` can need more than the library's default second before its condition holds.
configure({ asyncUtilTimeout: 10_000 });
