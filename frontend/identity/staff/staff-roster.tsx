"use client";

/** The staff roster: figures, search and filters, the table (cards on small screens) and its actions. */
import { useQuery } from "@tanstack/react-query";
import { DownloadIcon, PencilIcon, PlusIcon, PowerIcon, ShieldIcon, ShieldCheckIcon, Trash2Icon, UsersIcon, UserCheckIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { downloadBlob } from "@/catalog/downloads";
import { formatDateSafe, getLocalTodayDate } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Badge,
  Button,
  Card,
  CardContent,
  ConfirmDialog,
  EmptyState,
  FilterPill,
  MetricCard,
  SearchInput,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  useResolvedMediaQuery,
} from "@/foundation/ui";
import { STAFF_ROLES } from "../permissions/catalog";
import { checkIsAdmin } from "../roles";
import { useAuth } from "../session/auth-provider";
import { getStaffCount } from "../users";
import { refuseBootstrap, useStaffActions } from "./staff-actions";
import { isMainAccount, staffFullName, staffListCsv, staffRoleLabel } from "./staff-display";
import { StaffForm } from "./staff-form";
import type { StaffRow } from "./staff-records";
import { useDeletedUsers, useUsers } from "./use-staff";
import { DeletedAccounts } from "./deleted-accounts";

const ROLE_OPTIONS = [{ value: "all", label: "All Roles" }, ...STAFF_ROLES];
const SYSTEM_ROLE_LABELS = ["Admin", "Manager", "Specialist", "Sales", "Auditor"];

const isActive = (row: StaffRow) => Number(row.is_active ?? 0) !== 0;

function RowActions({ row, onEdit, onToggle, onDelete }: { row: StaffRow; onEdit(): void; onToggle(): void; onDelete(): void }) {
  const name = staffFullName(row);
  return (
    <div className="flex justify-end gap-1">
      <Button size="icon" variant="ghost" aria-label={`Edit ${name}`} title="Edit" onClick={onEdit}>
        <PencilIcon aria-hidden="true" />
      </Button>
      <Button
        size="icon"
        variant="ghost"
        aria-label={`${isActive(row) ? "Deactivate" : "Reactivate"} ${name}`}
        title={isActive(row) ? "Deactivate" : "Reactivate"}
        onClick={onToggle}
      >
        <PowerIcon aria-hidden="true" />
      </Button>
      {!isMainAccount(row) && (
        <Button size="icon" variant="ghost" aria-label={`Delete ${name}`} title="Delete" onClick={onDelete}>
          <Trash2Icon aria-hidden="true" className="text-destructive" />
        </Button>
      )}
    </div>
  );
}

function PinChip({ row }: { row: StaffRow }) {
  return <Badge variant={row.has_pin ? "secondary" : "outline"}>{row.has_pin ? "PIN set" : "No PIN"}</Badge>;
}

function RoleCell({ row }: { row: StaffRow }) {
  return (
    <span className="inline-flex items-center gap-1">
      {checkIsAdmin(row.role) && <ShieldIcon className="size-3.5 text-primary" aria-label="Administrator" />}
      {staffRoleLabel(row)}
    </span>
  );
}

function StatusBadge({ row }: { row: StaffRow }) {
  return <Badge variant={isActive(row) ? "default" : "outline"}>{isActive(row) ? "Active" : "Inactive"}</Badge>;
}

function NameCell({ row }: { row: StaffRow }) {
  return (
    <span className="inline-flex flex-wrap items-center gap-2 font-medium">
      {staffFullName(row)}
      {isMainAccount(row) && <Badge variant="outline">Main Account</Badge>}
    </span>
  );
}

export function StaffRoster({ storeId, storeFilter }: { storeId: string | null | undefined; storeFilter: React.ReactNode }) {
  const { isAdmin } = useAuth();
  const users = useUsers(storeId);
  const deleted = useDeletedUsers(storeId);
  const staffCount = useQuery({ ...queryKeys.staff.count(), queryFn: getStaffCount });
  const { setActive, removeAccount } = useStaffActions();
  const { matches: wide } = useResolvedMediaQuery("(min-width: 768px)");
  const [search, setSearch] = useState("");
  const [role, setRole] = useState("all");
  const [status, setStatus] = useState("all");
  const [editing, setEditing] = useState<StaffRow | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [deactivating, setDeactivating] = useState<StaffRow | null>(null);
  const [deleting, setDeleting] = useState<StaffRow | null>(null);

  const listed = users.data ?? [];
  const rows = useMemo(() => {
    const filtered = listed.filter(
      (row) => (role === "all" || row.role === role) && (status === "all" || (status === "active") === isActive(row)),
    );
    const found = genericFuzzySearch(search, filtered, ["first_name", "last_name", "username"]).results;
    // Main accounts first; the search's ranking (or the list's name order) within each part.
    return [...found.filter(isMainAccount), ...found.filter((row) => !isMainAccount(row))];
  }, [listed, role, status, search]);

  const statusOptions = [
    { value: "all", label: "All" },
    { value: "active", label: "Active" },
    { value: "inactive", label: "Inactive" },
    { value: "deleted", label: `Deleted (${deleted.data?.length ?? 0})` },
  ];

  const openForm = (row: StaffRow | null) => {
    if (row && !refuseBootstrap(row, "edited")) return;
    setEditing(row);
    setFormOpen(true);
  };
  const toggle = (row: StaffRow) => {
    if (isActive(row)) {
      if (refuseBootstrap(row, "deactivated")) setDeactivating(row);
    } else void setActive(row, true);
  };
  const askDelete = (row: StaffRow) => {
    if (refuseBootstrap(row, "deleted")) setDeleting(row);
  };
  const exportList = () => {
    downloadBlob(new Blob([staffListCsv(listed)], { type: "text/csv;charset=utf-8;" }), `staff-list-${getLocalTodayDate()}.csv`);
  };

  return (
    <section aria-labelledby="staff-roster-heading" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 id="staff-roster-heading" className="text-lg font-semibold">
            Staff Management
          </h2>
          <p className="text-sm text-muted-foreground">Create and manage sub-accounts for your team members.</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {storeFilter}
          <Button variant="outline" onClick={exportList} disabled={listed.length === 0}>
            <DownloadIcon aria-hidden="true" />
            Export
          </Button>
          <Button onClick={() => openForm(null)}>
            <PlusIcon aria-hidden="true" />
            Add
          </Button>
        </div>
      </div>

      <div className="grid gap-3 sm:grid-cols-3">
        <MetricCard title="Total Staff" value={staffCount.data ?? 0} icon={UsersIcon} />
        <MetricCard title="Active Now" value={listed.filter(isActive).length} icon={UserCheckIcon} />
        <MetricCard title="System Roles" value={SYSTEM_ROLE_LABELS.length} description={SYSTEM_ROLE_LABELS.join(", ")} icon={ShieldCheckIcon} />
      </div>

      <div className="flex flex-wrap items-center gap-2">
        <SearchInput value={search} onChange={setSearch} placeholder="Search by name or username" aria-label="Search by name or username" className="min-w-56 flex-1" />
        <FilterPill label="Role" value={role} onValueChange={setRole} options={ROLE_OPTIONS} />
        <FilterPill label="Status" value={status} onValueChange={setStatus} options={statusOptions} />
      </div>

      {status === "deleted" ? (
        <DeletedAccounts storeId={storeId} />
      ) : rows.length === 0 ? (
        <EmptyState
          icon={UsersIcon}
          title="No staff members found"
          action={isAdmin ? { label: "Add Staff Member", icon: PlusIcon, onClick: () => openForm(null) } : undefined}
        />
      ) : wide ? (
        <Table aria-label="Staff roster">
          <TableHeader>
            <TableRow>
              <TableHead>Name</TableHead>
              <TableHead>Username</TableHead>
              <TableHead>Role</TableHead>
              <TableHead>Status</TableHead>
              <TableHead>Created</TableHead>
              <TableHead className="text-right">Actions</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {rows.map((row) => (
              <TableRow key={row.id} data-staff-id={row.id}>
                <TableCell>
                  <NameCell row={row} />
                </TableCell>
                <TableCell>
                  <span className="inline-flex items-center gap-2">
                    {row.username}
                    <PinChip row={row} />
                  </span>
                </TableCell>
                <TableCell>
                  <RoleCell row={row} />
                </TableCell>
                <TableCell>
                  <StatusBadge row={row} />
                </TableCell>
                <TableCell>{formatDateSafe(row.created_at, "dd/MM/yyyy", "N/A")}</TableCell>
                <TableCell>
                  <RowActions row={row} onEdit={() => openForm(row)} onToggle={() => toggle(row)} onDelete={() => askDelete(row)} />
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      ) : (
        <ul aria-label="Staff roster" className="flex flex-col gap-3">
          {rows.map((row) => (
            <li key={row.id} data-staff-id={row.id}>
              <Card>
                <CardContent className="flex flex-col gap-2 pt-4">
                  <div className="flex items-start justify-between gap-2">
                    <NameCell row={row} />
                    <StatusBadge row={row} />
                  </div>
                  <div className="flex flex-wrap items-center gap-2 text-sm text-muted-foreground">
                    {row.username}
                    <PinChip row={row} />
                  </div>
                  <div className="flex items-center justify-between gap-2 text-sm">
                    <RoleCell row={row} />
                    <span className="text-muted-foreground">{formatDateSafe(row.created_at, "dd/MM/yyyy", "N/A")}</span>
                  </div>
                  <RowActions row={row} onEdit={() => openForm(row)} onToggle={() => toggle(row)} onDelete={() => askDelete(row)} />
                </CardContent>
              </Card>
            </li>
          ))}
        </ul>
      )}

      <StaffForm open={formOpen} user={editing} onClose={() => setFormOpen(false)} />
      <ConfirmDialog
        open={deactivating !== null}
        onOpenChange={(open) => (open ? undefined : setDeactivating(null))}
        title="Deactivate Staff Account"
        description={`Are you sure you want to deactivate the account for ${deactivating ? staffFullName(deactivating) : ""}? They will no longer be able to log in, but the account can be reactivated later.`}
        confirmLabel="Deactivate Account"
        onConfirm={() => (deactivating ? setActive(deactivating, false) : undefined)}
      />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => (open ? undefined : setDeleting(null))}
        title="Delete Staff Account"
        description={`Are you sure you want to delete the account for ${deleting ? staffFullName(deleting) : ""}? They will be removed from your staff roster and will no longer be able to log in. Past sales, receipts, and audit history will remain intact. You can recover this account at any time from Deleted Accounts.`}
        confirmLabel="Delete Account"
        onConfirm={() => (deleting ? removeAccount(deleting) : undefined)}
      />
    </section>
  );
}
