// A Vitest reporter beside the default one: names every test that passed only when run again
// (so a retry never hides a flaky test), and, when KELVORA_TEST_TIMINGS names a file, appends each
// test file's duration to it for the slowest-files summary of scripts/test.
import { appendFileSync } from "node:fs";
import path from "node:path";
import type { Reporter, TestModule } from "vitest/node";

export default class RetryAndTimingReporter implements Reporter {
  onTestRunEnd(testModules: ReadonlyArray<TestModule>): void {
    const root = process.cwd();
    const passedOnRetry: string[] = [];
    const timings: string[] = [];
    for (const module of testModules) {
      const file = path.relative(root, module.moduleId);
      for (const test of module.children.allTests()) {
        const diagnostic = test.diagnostic();
        if (test.result().state === "passed" && diagnostic && diagnostic.retryCount > 0) {
          passedOnRetry.push(`${file} > ${test.fullName} (passed on try ${diagnostic.retryCount + 1})`);
        }
      }
      const duration = module.diagnostic().duration;
      timings.push(`${(duration / 1000).toFixed(1)}\t${file}`);
    }
    if (passedOnRetry.length > 0) {
      console.log(`\nPassed only when run again (${passedOnRetry.length}):`);
      for (const line of passedOnRetry) console.log(`  ${line}`);
    }
    const timingsFile = process.env.KELVORA_TEST_TIMINGS;
    if (timingsFile && timings.length > 0) appendFileSync(timingsFile, timings.map((line) => `${line}\n`).join(""));
  }
}
