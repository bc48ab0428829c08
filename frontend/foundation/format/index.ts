export * from "./cn";
export * from "./currency";
export * from "./dates";
export * from "./helpers";
export * from "./use-format-currency";
