/** The one store of the seeded database; a module of its own so a page bundle can use it. */
export const SEED_STORE_ID = "5f0c6a2e-8d1b-4c3a-9e7f-2b6d4a1c8e90";
