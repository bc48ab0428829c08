import { createHash } from "node:crypto";
import path from "node:path";
import bcrypt from "bcryptjs";
import type { NextConfig } from "next";
import { sourceRevision } from "./foundation/build/source-revision";

// The bootstrap admin PIN (build setting BOOTSTRAP_ADMIN_PIN, 4 digits, default 0000) enters the
// bundle only as its bcrypt hash. The salt is derived from the PIN so that a build is repeatable.
function bootstrapAdminPinHash(): string {
  const pin = process.env.BOOTSTRAP_ADMIN_PIN?.trim() || "0000";
  if (!/^\d{4}$/.test(pin)) throw new Error("BOOTSTRAP_ADMIN_PIN must be exactly 4 digits");
  const digest = createHash("sha256").update(`kelvora-bootstrap-admin:${pin}`).digest();
  return bcrypt.hashSync(pin, `$2b$10$${bcrypt.encodeBase64(Array.from(digest.subarray(0, 16)), 16)}`);
}

// A static export: every route is pre-rendered to `<route>.html` plus the router's `.txt` payloads,
// which the desktop host packs into its asset table and the browser build serves as plain files.
const nextConfig: NextConfig = {
  output: "export",
  trailingSlash: false,
  images: { unoptimized: true },
  turbopack: { root: path.join(__dirname, "..") },
  env: {
    NEXT_PUBLIC_KELVORA_BUILD_SHA: sourceRevision(__dirname).slice(0, 8),
    NEXT_PUBLIC_KELVORA_BOOTSTRAP_ADMIN_PIN_HASH: bootstrapAdminPinHash(),
  },
};

export default nextConfig;
