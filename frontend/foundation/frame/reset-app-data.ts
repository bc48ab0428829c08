// The last resort of the error screen: forget everything this device stored, then start over.
import { deleteKeyvalDatabase } from "../storage/keyval";
import { reloadDocument } from "./navigation";

export async function resetAppData(): Promise<void> {
  try {
    await deleteKeyvalDatabase();
  } catch (error) {
    console.error("Failed to delete local database", error);
  }
  try {
    window.localStorage.clear();
  } catch (error) {
    console.error("Failed to clear local storage", error);
  }
  reloadDocument();
}
