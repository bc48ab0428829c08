"use client";

import { useQueryClient } from "@tanstack/react-query";
import { ConciergeBellIcon, PencilIcon, PlusIcon, SearchXIcon, Trash2Icon } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { toast } from "sonner";
import type { RecordValues } from "@/data/writes";
import { useFormatCurrency } from "@/foundation/format";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Badge,
  Button,
  Card,
  ConfirmDialog,
  EmptyState,
  SearchInput,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  errorDescription,
  useMediaQuery,
} from "@/foundation/ui";
import { useHasPermission, useStore } from "@/identity";
import { ServiceDialog } from "./service-dialog";
import { createService, deleteService, updateServiceDetails, type ServiceRow } from "./services";
import { useStoreServices } from "./use-catalog-queries";

type StatusFilter = "all" | "active" | "inactive";

const ADD_ACTION = "add";

/** Takes `?action=add` off the address, answering whether it was there. */
function takeAddAction(): boolean {
  const url = new URL(window.location.href);
  if (url.searchParams.get("action") !== ADD_ACTION) return false;
  url.searchParams.delete("action");
  window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
  return true;
}

/** The tab's own search: name, code or category, any letter case. */
function matchesSearch(service: ServiceRow, needle: string): boolean {
  return [service.name, service.code, service.category].some((text) => (text ?? "").toLowerCase().includes(needle));
}

function firstLine(text: string | null): string {
  return (text ?? "").split("\n")[0];
}

const isActive = (service: ServiceRow) => Number(service.is_active) === 1;

function StatusBadge({ service }: { service: ServiceRow }) {
  return <Badge variant={isActive(service) ? "default" : "secondary"}>{isActive(service) ? "Active" : "Inactive"}</Badge>;
}

/** The store's services with their filters, the add and edit dialog and the delete confirmation. */
export function ServicesTab() {
  const { activeStoreId } = useStore();
  // True once the user and their permission group are known.
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const canManage = useHasPermission("manage_products");
  const canDelete = useHasPermission("delete_products");
  const client = useQueryClient();
  const formatCurrency = useFormatCurrency();
  const { data: services = [], isLoading } = useStoreServices(activeStoreId);
  const tableLayout = useMediaQuery("(min-width: 640px)");
  const filtersInHeader = useMediaQuery("(min-width: 1024px)");

  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("all");
  const [status, setStatus] = useState<StatusFilter>("all");
  const [dialog, setDialog] = useState<{ open: boolean; service: ServiceRow | null }>({ open: false, service: null });
  const [removing, setRemoving] = useState<ServiceRow | null>(null);
  const [removeBusy, setRemoveBusy] = useState(false);

  // Only once the permissions are known, so a manager's reload with `?action=add` still opens the dialog.
  useEffect(() => {
    if (permissionsKnown && takeAddAction() && canManage) setDialog({ open: true, service: null });
  }, [permissionsKnown, canManage]);

  const categories = useMemo(
    () => [...new Set(services.map((s) => (s.category ?? "").trim()).filter((c) => c !== ""))].sort(),
    [services],
  );
  const needle = search.trim().toLowerCase();
  const filtering = needle !== "" || category !== "all" || status !== "all";
  const shown = services.filter(
    (service) =>
      (category === "all" || (service.category ?? "").trim() === category) &&
      (status === "all" || (status === "active") === isActive(service)) &&
      (needle === "" || matchesSearch(service, needle)),
  );

  // Every services query (the till's list too) starts with "services".
  const refresh = () => client.invalidateQueries({ queryKey: queryKeys.services.all().queryKey.slice(0, 1) });
  const save = async (fields: RecordValues) => {
    if (dialog.service) await updateServiceDetails(dialog.service.id, fields);
    else await createService({ ...fields, store_id: activeStoreId });
    await refresh();
  };
  const remove = async () => {
    if (!removing) return;
    setRemoveBusy(true);
    try {
      await deleteService(removing.id);
      await refresh();
    } catch (error) {
      toast.error(errorDescription(error) ?? "Failed to remove service.");
      throw error;
    } finally {
      setRemoveBusy(false);
    }
  };
  const clearFilters = () => {
    setSearch("");
    setCategory("all");
    setStatus("all");
  };
  const openAdd = () => setDialog({ open: true, service: null });

  const filters = (
    <div className="flex flex-col gap-2 sm:flex-row sm:items-center" data-slot="services-filters">
      <SearchInput className="sm:w-72" value={search} onChange={setSearch} placeholder="Search services by name, code or category..." />
      <Select value={category} onValueChange={setCategory}>
        <SelectTrigger className="sm:w-44" aria-label="Category">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="all">All</SelectItem>
          {categories.map((name) => (
            <SelectItem key={name} value={name}>
              {name}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <Select value={status} onValueChange={(value) => setStatus(value as StatusFilter)}>
        <SelectTrigger className="sm:w-36" aria-label="Status">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="all">All</SelectItem>
          <SelectItem value="active">Active</SelectItem>
          <SelectItem value="inactive">Inactive</SelectItem>
        </SelectContent>
      </Select>
    </div>
  );

  const actions = (service: ServiceRow) => (
    <div className="flex justify-end gap-1">
      {canManage && (
        <Button variant="ghost" size="icon" aria-label={`Edit ${service.name}`} onClick={() => setDialog({ open: true, service })}>
          <PencilIcon />
        </Button>
      )}
      {canDelete && (
        <Button variant="ghost" size="icon" aria-label={`Delete ${service.name}`} onClick={() => setRemoving(service)}>
          <Trash2Icon />
        </Button>
      )}
    </div>
  );

  let body: ReactNode;
  if (isLoading) {
    body = <p className="px-4 py-10 text-center text-sm text-muted-foreground">Loading services catalog...</p>;
  } else if (shown.length === 0) {
    const action = filtering
      ? { label: "Clear filters", onClick: clearFilters }
      : canManage
        ? { label: "Add Service", onClick: openAdd, icon: PlusIcon }
        : undefined;
    body =
      services.length === 0 ? (
        <EmptyState
          icon={ConciergeBellIcon}
          title="No services configured"
          description="Add spa, styling, consultation, or clinic services to sell them at POS alongside physical products."
          action={action}
        />
      ) : (
        <EmptyState icon={SearchXIcon} title="No services found" description="No services matched your active search or filters." action={action} />
      );
  } else if (tableLayout) {
    body = (
      <Table>
        <TableHeader>
          <TableRow>
            <TableHead>Service Name</TableHead>
            <TableHead>Code</TableHead>
            <TableHead>Category</TableHead>
            <TableHead>Price</TableHead>
            <TableHead>Status</TableHead>
            <TableHead className="text-right">Actions</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          {shown.map((service) => (
            <TableRow key={service.id}>
              <TableCell>
                <div className="font-medium">{service.name}</div>
                {service.description && <div className="max-w-xs truncate text-xs text-muted-foreground">{firstLine(service.description)}</div>}
              </TableCell>
              <TableCell>{service.code || "—"}</TableCell>
              <TableCell>{service.category ? <Badge variant="outline">{service.category}</Badge> : "—"}</TableCell>
              <TableCell>{formatCurrency(Number(service.price) || 0)}</TableCell>
              <TableCell>
                <StatusBadge service={service} />
              </TableCell>
              <TableCell>{actions(service)}</TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
    );
  } else {
    body = (
      <ul className="flex flex-col gap-2 p-2">
        {shown.map((service) => (
          <li key={service.id} className="rounded-lg border p-3" data-slot="service-card">
            <div className="flex items-start justify-between gap-2">
              <span className="font-medium">{service.name}</span>
              <StatusBadge service={service} />
            </div>
            <p className="text-xs text-muted-foreground">{[service.code || "—", service.category || "—"].join(" • ")}</p>
            {service.description && <p className="mt-1 text-sm text-muted-foreground">{service.description}</p>}
            <div className="mt-2 flex items-center justify-between">
              <span className="font-semibold">{formatCurrency(Number(service.price) || 0)}</span>
              {actions(service)}
            </div>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="flex flex-col gap-3" data-slot="services-tab">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Services</h2>
        {canManage && (
          <Button onClick={openAdd}>
            <PlusIcon />
            Add Service
          </Button>
        )}
      </div>
      {!filtersInHeader && filters}
      <Card className="gap-0 overflow-hidden py-0">
        {filtersInHeader && <div className="border-b p-3">{filters}</div>}
        {body}
      </Card>
      <ServiceDialog open={dialog.open} service={dialog.service} onOpenChange={(open) => setDialog((current) => ({ ...current, open }))} onSave={save} />
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title="Deactivate Service"
        description={`Are you sure you want to remove ${removing?.name ?? ""} from the active catalog? It will no longer appear at POS checkout. Past sales and receipts remain safe.`}
        confirmLabel={removeBusy ? "Removing..." : "Remove Service"}
        onConfirm={remove}
      />
    </div>
  );
}
