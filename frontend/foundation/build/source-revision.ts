// The source revision the front end is built from (read at build time, in Node): a build setting
// when given, else the work tree's commit, else nothing (the build constants then say "local").
import { execFileSync } from "node:child_process";

/** `cwd`: a folder inside the work tree. */
export function sourceRevision(cwd: string): string {
  const given = process.env.KELVORA_BUILD_SHA?.trim();
  if (given) return given;
  try {
    return execFileSync("git", ["rev-parse", "HEAD"], { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
  } catch {
    return "";
  }
}
