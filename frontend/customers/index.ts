/** Customers: credit accounts, loyalty points and the prescription steps of a sale. */
export * from "./credit-accounts";
export * from "./loyalty";
export * from "./loyalty-errors";
export * from "./prescription-dispensing";
