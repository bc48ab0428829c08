/** The money arithmetic shared by the till, stock, reports, dashboards and customer accounts. */
export * from "./money";
