import { execFileSync } from "node:child_process";
import path from "node:path";
import type { NextConfig } from "next";

// The source revision the front end is built from: a build setting when given, else the work
// tree's commit, else nothing (the build constants then say "local").
function sourceRevision(): string {
  const given = process.env.KELVORA_BUILD_SHA?.trim();
  if (given) return given;
  try {
    return execFileSync("git", ["rev-parse", "HEAD"], { cwd: __dirname, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
  } catch {
    return "";
  }
}

// A static export: every route is pre-rendered to `<route>.html` plus the router's `.txt` payloads,
// which the desktop host packs into its asset table and the browser build serves as plain files.
const nextConfig: NextConfig = {
  output: "export",
  trailingSlash: false,
  images: { unoptimized: true },
  turbopack: { root: path.join(__dirname, "..") },
  env: { NEXT_PUBLIC_KELVORA_BUILD_SHA: sourceRevision().slice(0, 8) },
};

export default nextConfig;
