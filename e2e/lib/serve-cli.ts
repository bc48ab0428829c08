// `scripts/run --browser`: serves the browser build until interrupted.
import { startStaticServer } from "./static-server";

const portArg = process.argv.indexOf("--port");
const port = portArg > 0 ? Number(process.argv[portArg + 1]) : 3000;
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
  console.error(`invalid port: ${process.argv[portArg + 1]}`);
  process.exit(2);
}
const server = await startStaticServer({ port });
console.log(`Kelvora browser build: ${server.url}/`);
