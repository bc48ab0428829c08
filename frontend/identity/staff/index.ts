/** Staff accounts: the roster's reads and writes, and what an editor may change on them. */
export * from "./staff-records";
export * from "./staff-grants";
export { useUsers, useDeletedUsers, useMutateUser } from "./use-staff";
