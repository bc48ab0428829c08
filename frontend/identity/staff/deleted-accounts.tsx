"use client";

/** The deleted staff accounts of the roster's store, each recoverable as inactive. */
import { ArchiveRestoreIcon, UserXIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDateSafe } from "@/foundation/format/dates";
import { genericFuzzySearch } from "@/foundation/search";
import { Badge, Button, EmptyState, SearchInput, Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "@/foundation/ui";
import { staffFullName, staffRoleLabel } from "./staff-display";
import { withoutDeletedSuffix } from "./staff-records";
import { useStaffActions } from "./staff-actions";
import { useDeletedUsers } from "./use-staff";

export function DeletedAccounts({ storeId }: { storeId: string | null | undefined }) {
  const deleted = useDeletedUsers(storeId);
  const { recover } = useStaffActions();
  const [search, setSearch] = useState("");
  const rows = useMemo(() => {
    const shown = (deleted.data ?? []).map((row) => ({ ...row, name: staffFullName(row), plainUsername: withoutDeletedSuffix(row.username) }));
    return genericFuzzySearch(search, shown, ["name", "plainUsername"]).results;
  }, [deleted.data, search]);

  return (
    <section aria-labelledby="deleted-staff-heading" className="flex flex-col gap-4">
      <div>
        <h2 id="deleted-staff-heading" className="text-lg font-semibold">
          Deleted Staff Accounts
        </h2>
        <p className="text-sm text-muted-foreground">
          Recover staff accounts previously deleted from your roster. Their past transaction history is always preserved.
        </p>
      </div>
      <SearchInput value={search} onChange={setSearch} placeholder="Search deleted staff..." aria-label="Search deleted staff" className="max-w-sm" />
      {rows.length === 0 ? (
        <EmptyState
          icon={UserXIcon}
          title="No deleted staff accounts"
          description={
            search.trim()
              ? "No deleted accounts match your search."
              : "Staff accounts deleted from your roster will appear here so you can recover them at any time."
          }
        />
      ) : (
        <Table aria-label="Deleted staff accounts">
          <TableHeader>
            <TableRow>
              <TableHead>Staff Member</TableHead>
              <TableHead>Username</TableHead>
              <TableHead>Role</TableHead>
              <TableHead>Status</TableHead>
              <TableHead>Deleted Date</TableHead>
              <TableHead>
                <span className="sr-only">Actions</span>
              </TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {rows.map((row) => (
              <TableRow key={row.id}>
                <TableCell className="font-medium">{row.name}</TableCell>
                <TableCell>{row.plainUsername}</TableCell>
                <TableCell>{staffRoleLabel(row)}</TableCell>
                <TableCell>
                  <Badge variant="secondary">Deleted</Badge>
                </TableCell>
                <TableCell>{formatDateSafe(row.updated_at, "dd/MM/yyyy HH:mm", "N/A")}</TableCell>
                <TableCell className="text-right">
                  <Button size="sm" variant="outline" onClick={() => void recover(row)}>
                    <ArchiveRestoreIcon aria-hidden="true" />
                    Recover Account
                  </Button>
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
    </section>
  );
}
