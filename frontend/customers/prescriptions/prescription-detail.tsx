"use client";

/**
 * The selected prescription: its header, the actions its status and the user's rights allow, and
 * the patient, prescriber, medication and notes cards.
 */
import { CheckCircle2Icon, ClipboardListIcon, Loader2Icon, PencilIcon, XIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { formatDateTime } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button, EmptyState } from "@/foundation/ui";
import { useDisplayName, useHasPermission } from "@/identity";
import { getSaleForPrescription } from "@/pos/sale-reads";
import type { PrescriptionStatus } from "../prescription-dispensing";
import { PatientInitials, PriorityLabel, SectionCard, StatusLabel } from "./prescription-chips";
import { isHandedOut, type PrescriptionEntry } from "./prescription-view";
import { useUpdatePrescriptionStatusMutation } from "./use-prescription-queries";

export const NO_LINKED_SALE_MESSAGE = "No linked sale found for this prescription; nothing to return.";

export interface PrescriptionDetailProps {
  entry: PrescriptionEntry | null;
  onClose: () => void;
  onEdit: (id: string) => void;
}

function Detail({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="grid gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-sm">{children}</dd>
    </div>
  );
}

export function PrescriptionDetail({ entry, onClose, onEdit }: PrescriptionDetailProps) {
  const router = useRouter();
  const format = useFormatCurrency();
  const displayName = useDisplayName();
  const canDispense = useHasPermission("dispense_prescriptions");
  const canManage = useHasPermission("manage_prescriptions");
  const setStatus = useUpdatePrescriptionStatusMutation();
  const [findingSale, setFindingSale] = useState(false);

  if (!entry) {
    return (
      <section aria-label="Prescription details" className="rounded-md border">
        <EmptyState
          icon={ClipboardListIcon}
          title="No Prescription Selected"
          description="Select a prescription from the list to view its details, update status, or dispense medications."
        />
      </section>
    );
  }

  const changeStatus = async (status: PrescriptionStatus) => {
    try {
      await setStatus.mutateAsync({ id: entry.id, status });
    } catch (error) {
      console.error("Failed to update prescription status", error);
      toast.error("Failed to update prescription status");
    }
  };

  const processReturn = async () => {
    setFindingSale(true);
    try {
      const sale = await getSaleForPrescription(entry.id);
      if (!sale) {
        toast.error(NO_LINKED_SALE_MESSAGE);
        return;
      }
      router.push(`/pos?tab=history&return_sale=${encodeURIComponent(sale.id)}`);
    } catch (error) {
      console.error("Failed to find the prescription's sale", error);
      toast.error(NO_LINKED_SALE_MESSAGE);
    } finally {
      setFindingSale(false);
    }
  };

  const dispenseLink = `/pos?dispense_rx=${encodeURIComponent(entry.id)}`;
  const actions: ReactNode[] = [];
  if (entry.status === "pending") {
    if (canDispense) {
      actions.push(
        <Button key="process" type="button" disabled={setStatus.isPending} onClick={() => void changeStatus("in_progress")}>
          Process
        </Button>,
      );
    }
    if (canManage) {
      actions.push(
        <Button key="edit" type="button" variant="outline" onClick={() => onEdit(entry.id)}>
          <PencilIcon aria-hidden />
          Edit
        </Button>,
      );
    }
  } else if (entry.status === "in_progress" && canDispense) {
    actions.push(
      <Button key="ready" type="button" disabled={setStatus.isPending} onClick={() => void changeStatus("ready")}>
        Mark Ready
      </Button>,
    );
  } else if (entry.status === "ready" && canDispense) {
    actions.push(
      <Button key="dispense" type="button" onClick={() => router.push(dispenseLink)}>
        Dispense
      </Button>,
    );
  } else if (isHandedOut(entry.status)) {
    if (canDispense && entry.hasRefillDue) {
      actions.push(
        <Button key="refill" type="button" onClick={() => router.push(`${dispenseLink}&refill=1`)}>
          Dispense Refill
        </Button>,
      );
    }
    actions.push(
      <Button key="return" type="button" variant="outline" disabled={findingSale} onClick={() => void processReturn()}>
        {findingSale ? <Loader2Icon aria-hidden className="animate-spin" /> : null}
        Process Return
      </Button>,
    );
  }

  return (
    <section aria-label="Prescription details" data-slot="prescription-detail" className="grid content-start gap-4">
      <div className="flex items-start gap-3 rounded-md border p-4">
        <PatientInitials name={entry.patientName} />
        <div className="grid min-w-0 flex-1 gap-1">
          <h2 className="truncate text-lg font-semibold">{entry.patientName}</h2>
          <p className="text-sm text-muted-foreground">{entry.prescriptionNumber}</p>
          <div>
            <StatusLabel status={entry.status} />
          </div>
        </div>
        <Button type="button" variant="ghost" size="icon" aria-label="Close prescription details" onClick={onClose}>
          <XIcon />
        </Button>
      </div>
      {actions.length > 0 ? <div className="flex flex-wrap gap-2">{actions}</div> : null}
      <div className="grid gap-4 md:grid-cols-2">
        <SectionCard title="Patient">
          <dl className="grid gap-3">
            <Detail label="Name">{entry.patientName}</Detail>
            <Detail label="Phone">{entry.patientPhone || "N/A"}</Detail>
            <Detail label="Age">{entry.patientAge}</Detail>
            {entry.insurance ? <Detail label="Insurance">{entry.insurance}</Detail> : null}
          </dl>
        </SectionCard>
        <SectionCard title="Prescriber">
          <dl className="grid gap-3">
            <Detail label="Doctor">{entry.doctorName}</Detail>
            <Detail label="License Number">{entry.doctorLicense || "-"}</Detail>
            <Detail label="Priority">
              <PriorityLabel priority={entry.priority} />
            </Detail>
            <Detail label="Date Issued">{formatDateTime(entry.dateIssued)}</Detail>
          </dl>
        </SectionCard>
      </div>
      <SectionCard title="Prescribed Medications">
        {entry.medications.length === 0 ? (
          <p className="text-sm text-muted-foreground">No medications listed</p>
        ) : (
          <ul className="grid gap-2" data-slot="prescribed-medications">
            {entry.medications.map((medication) => (
              <li key={medication.id} className="flex items-start justify-between gap-3 rounded-md border p-3">
                <div className="grid min-w-0 gap-0.5">
                  <span className="flex items-center gap-2 font-medium">
                    {displayName(medication.productName)}
                    <span className="inline-flex items-center gap-1 text-xs font-normal text-green-800 dark:text-green-300">
                      <CheckCircle2Icon aria-hidden className="size-3.5" />
                      Available
                    </span>
                  </span>
                  <span className="text-sm text-muted-foreground">{`Strength: ${medication.strength || "-"} • Qty: ${medication.quantity}`}</span>
                  <span className="text-sm text-muted-foreground">{`Dosage: ${medication.dosage || "-"}`}</span>
                  {medication.instructions ? <span className="text-sm">{medication.instructions}</span> : null}
                </div>
                <span className="shrink-0 font-medium">{format(medication.cost)}</span>
              </li>
            ))}
          </ul>
        )}
        <p className="flex justify-between border-t pt-3 font-semibold">
          <span>Total Cost:</span>
          <span>{format(entry.totalCost)}</span>
        </p>
      </SectionCard>
      {entry.notes ? (
        <SectionCard title="Clinical Notes">
          <p className="text-sm whitespace-pre-wrap">{entry.notes}</p>
        </SectionCard>
      ) : null}
    </section>
  );
}
