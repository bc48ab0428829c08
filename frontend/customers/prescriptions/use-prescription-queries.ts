"use client";

/** The prescription queue as a cached query, and the prescription writes as mutations. */
import { useMutation, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { updatePrescriptionStatus, type PrescriptionStatus } from "../prescription-dispensing";
import {
  createPrescription,
  getActivePrescriptions,
  getPrescriptionItemsFor,
  savePrescriptionEdit,
  type PrescriptionFields,
  type PrescriptionItemFields,
} from "../prescription-records";
import { toPrescriptionEntries } from "./prescription-view";

async function loadQueue() {
  const rows = await getActivePrescriptions();
  const items = await getPrescriptionItemsFor(rows.map((row) => row.id));
  return toPrescriptionEntries(rows, items);
}

export function usePrescriptionQueue() {
  return useQuery({ ...queryKeys.prescriptions.queue(), queryFn: loadQueue });
}

// The queue refreshes itself: every write announces the tables it touched to the query cache.

export function useUpdatePrescriptionStatusMutation() {
  return useMutation({ mutationFn: ({ id, status }: { id: string; status: PrescriptionStatus }) => updatePrescriptionStatus(id, status) });
}

export interface PrescriptionSave {
  /** The prescription being edited, or null for a new one. */
  id: string | null;
  fields: PrescriptionFields;
  medications: PrescriptionItemFields[];
}

export function useSavePrescriptionMutation() {
  return useMutation({
    mutationFn: ({ id, fields, medications }: PrescriptionSave) =>
      id ? savePrescriptionEdit(id, fields, medications).then(() => id) : createPrescription(fields, medications),
  });
}
