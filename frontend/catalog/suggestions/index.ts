export * from "./form-suggestions";
export * from "./cached-suggestions";
