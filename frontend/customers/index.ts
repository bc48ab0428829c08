/** Customers: records, credit accounts, loyalty points and the prescription steps of a sale. */
export * from "./credit-accounts";
export * from "./customer-records";
export * from "./loyalty";
export * from "./loyalty-errors";
export * from "./prescription-dispensing";
export * from "./use-customer-queries";
export * from "./loyalty-settings";
export * from "./prescription-records";
