"use client";

/** Small pieces the queue, the detail and the form share: initials, status, priority, a labelled field and a titled card. */
import type { ReactNode } from "react";
import { cn } from "@/foundation/format/cn";
import { Card, CardContent, CardDescription, CardHeader, CardTitle, Label } from "@/foundation/ui";
import type { PrescriptionStatus } from "../prescription-dispensing";
import type { PrescriptionPriority } from "../prescription-records";
import { patientInitials, PRIORITY_LABELS, STATUS_LABELS } from "./prescription-view";

export function PatientInitials({ name, className }: { name: string; className?: string }) {
  return (
    <span aria-hidden className={cn("flex size-10 shrink-0 items-center justify-center rounded-full bg-primary/15 text-sm font-semibold text-foreground", className)}>
      {patientInitials(name)}
    </span>
  );
}

export function StatusLabel({ status }: { status: PrescriptionStatus }) {
  return (
    <span data-slot="prescription-status" className="rounded-full border px-2 py-0.5 text-xs font-medium whitespace-nowrap">
      {STATUS_LABELS[status]}
    </span>
  );
}

export function PriorityLabel({ priority }: { priority: PrescriptionPriority }) {
  return (
    <span
      className={cn(
        priority === "urgent" && "font-bold text-orange-700 dark:text-orange-400",
        priority === "stat" && "font-bold text-red-700 dark:text-red-400",
      )}
    >
      {PRIORITY_LABELS[priority]}
    </span>
  );
}

export function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="grid content-start gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}

export function SectionCard({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <CardTitle>{title}</CardTitle>
        {description ? <CardDescription>{description}</CardDescription> : null}
      </CardHeader>
      <CardContent className="grid gap-3">{children}</CardContent>
    </Card>
  );
}
