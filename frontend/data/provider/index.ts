export { DatabaseProvider, useDatabase, type DatabaseContextValue } from "./database-provider";
export { setWriterTabSource, type WriterTabSource, type WriterHandoffAnswer } from "./writer-tab";
export { discardLocalDatabaseBlob } from "./discard-image";
