import path from "node:path";
import type { NextConfig } from "next";

// A static export: every route is pre-rendered to `<route>.html` plus the router's `.txt` payloads,
// which the desktop host packs into its asset table and the browser build serves as plain files.
const nextConfig: NextConfig = {
  output: "export",
  trailingSlash: false,
  images: { unoptimized: true },
  turbopack: { root: path.join(__dirname, "..") },
};

export default nextConfig;
