export { DatabaseProvider, useDatabase, type DatabaseContextValue } from "./database-provider";
export type { WriterTabSource, WriterHandoffAnswer } from "./writer-tab";
