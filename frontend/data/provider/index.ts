export { DatabaseProvider, useDatabase, type DatabaseContextValue } from "./database-provider";
export type { WriterTabSource, WriterHandoffAnswer } from "./writer-tab";
export type { BackgroundStep } from "./background-steps";
