// Builds the kit page and serves it on loopback until interrupted, for looking at it by hand:
// npx tsx e2e/kit/serve.ts [--port N]
import { startStaticServer } from "../lib/static-server";
import { buildKitPage } from "./build";

const portArg = process.argv.indexOf("--port");
const port = portArg > 0 ? Number(process.argv[portArg + 1]) : 3100;
const server = await startStaticServer({ root: await buildKitPage(), port });
console.log(`Kit page: ${server.url}/`);
