// Runs the cloud stand-in until interrupted, for development:
//   node --import tsx devcloud/main.ts [--port N] [--data FILE]
// Without --data it keeps nothing; scripts/run passes a file under the user's data directory.
import { mkdirSync } from "node:fs";
import path from "node:path";
import { startDevCloud } from "./server";

function option(name: string): string | undefined {
  const index = process.argv.indexOf(name);
  return index > 0 ? process.argv[index + 1] : undefined;
}

const port = Number(option("--port") ?? 8787);
const dataFile = option("--data") ?? ":memory:";
if (dataFile !== ":memory:") mkdirSync(path.dirname(dataFile), { recursive: true });

const cloud = await startDevCloud({ port, dataFile });
console.log(`Cloud stand-in: ${cloud.apiUrl} (data: ${dataFile})`);
const stop = () => void cloud.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
