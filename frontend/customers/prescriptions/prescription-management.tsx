"use client";

/**
 * /prescriptions: the queue with its search and filters beside the selected prescription's detail,
 * and the full-screen form that creates (`?action=add`) or edits (`&edit_rx=<id>`) a prescription,
 * open only to users who may manage prescriptions.
 */
import { usePathname, useRouter, useSearchParams } from "next/navigation";
import { useState } from "react";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { ResponsiveDetailPanel, useMediaQuery } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { usePullToRefreshHandler } from "@/shell/pull-to-refresh";
import { PrescriptionDetail } from "./prescription-detail";
import { PrescriptionForm } from "./prescription-form";
import { PrescriptionQueue } from "./prescription-queue";
import { usePrescriptionQueue } from "./use-prescription-queries";

export function PrescriptionManagement() {
  const router = useRouter();
  const pathname = usePathname();
  const params = useSearchParams();
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const canManage = useHasPermission("manage_prescriptions");
  const queue = usePrescriptionQueue();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const wide = useMediaQuery("(min-width: 1024px)");

  usePullToRefreshHandler(() => queue.refetch());

  const editId = params.get("edit_rx");
  const formAsked = params.get("action") === "add" || editId !== null;
  const showForm = permissionsKnown && canManage && formAsked;

  /** Back to the queue: the form's parameters leave the address; an edit also sets the queue tab. */
  const leaveForm = (setQueueTab: boolean) => {
    const next = new URLSearchParams(params.toString());
    next.delete("action");
    next.delete("edit_rx");
    if (setQueueTab) next.set("tab", "queue");
    const query = next.toString();
    router.replace(query ? `${pathname}?${query}` : pathname, { scroll: false });
  };

  if (showForm) {
    return <PrescriptionForm key={editId ?? "new"} editId={editId} onLeave={leaveForm} />;
  }

  const entries = queue.data ?? [];
  const selected = entries.find((entry) => entry.id === selectedId) ?? null;
  const detail = (
    <PrescriptionDetail
      entry={selected}
      onClose={() => setSelectedId(null)}
      onEdit={(id) => router.push(`/prescriptions?action=add&edit_rx=${encodeURIComponent(id)}`)}
    />
  );

  return (
    <div className="grid gap-4 p-4 md:p-6 lg:grid-cols-[minmax(0,2fr)_minmax(0,3fr)]">
      <PrescriptionQueue
        entries={entries}
        loading={queue.isLoading}
        failed={queue.isError}
        onRetry={() => void queue.refetch()}
        selectedId={selectedId}
        onSelect={setSelectedId}
      />
      {/* Beside the queue from 1024 px up; below, the selected prescription opens in a drawer. */}
      {wide ? (
        detail
      ) : (
        <ResponsiveDetailPanel open={selected !== null} onOpenChange={(open) => !open && setSelectedId(null)} title="Prescription details">
          <div className="overflow-y-auto p-4">{detail}</div>
        </ResponsiveDetailPanel>
      )}
    </div>
  );
}
