import path from "node:path";
import type { NextConfig } from "next";
import { sourceRevision } from "./foundation/build/source-revision";

// A static export: every route is pre-rendered to `<route>.html` plus the router's `.txt` payloads,
// which the desktop host packs into its asset table and the browser build serves as plain files.
const nextConfig: NextConfig = {
  output: "export",
  trailingSlash: false,
  images: { unoptimized: true },
  turbopack: { root: path.join(__dirname, "..") },
  env: { NEXT_PUBLIC_KELVORA_BUILD_SHA: sourceRevision(__dirname).slice(0, 8) },
};

export default nextConfig;
