"use client";

/** "Sessions & Devices": everywhere the signed-in cloud user is logged in, with log-out and the owner's re-link codes. */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { MonitorIcon, SmartphoneIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { formatDateSafe } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { Badge } from "@/foundation/ui/badge";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Skeleton } from "@/foundation/ui/skeleton";
import { apiClient } from "../api-client";
import type { CloudSession } from "../cloud-types";
import { getDeviceId } from "../device-identity";
import { RelinkCodeButton } from "./relink-code-button";
import { isPhoneSession, sessionDisplayName } from "./session-names";

const messageOr = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

function SessionRow({ session, busy, onRevoke }: { session: CloudSession; busy: boolean; onRevoke(): void }) {
  const Icon = isPhoneSession(session) ? SmartphoneIcon : MonitorIcon;
  const name = sessionDisplayName(session);
  const lastActive = formatDateSafe(session.last_used_at ?? session.created_at, "dd/MM/yyyy HH:mm");
  return (
    <li className="flex items-center gap-3 py-3">
      <Icon className="size-5 shrink-0 text-muted-foreground" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="font-medium">{name}</span>
          {session.is_current && <Badge variant="secondary">Current Device</Badge>}
        </div>
        <div className="truncate font-mono text-xs text-muted-foreground">{session.is_current ? getDeviceId() : session.device_id}</div>
        <div className="text-xs text-muted-foreground">
          {session.ip_address || "Unknown IP"} • Last active: {lastActive}
        </div>
      </div>
      {!session.is_current && (
        <Button type="button" variant="outline" size="sm" onClick={onRevoke} disabled={busy} aria-label={`Log out ${name}`}>
          Log out
        </Button>
      )}
    </li>
  );
}

export function SessionsCard() {
  const queryClient = useQueryClient();
  const sessionsKey = queryKeys.account.sessions();
  const sessions = useQuery({ queryKey: sessionsKey.queryKey, meta: sessionsKey.meta, queryFn: () => apiClient.getSessions() });
  const [busy, setBusy] = useState(false);

  const change = async (action: () => Promise<unknown>, success: string, failure: string) => {
    setBusy(true);
    try {
      await action();
      toast.success(success);
    } catch (error) {
      toast.error(messageOr(error, failure));
    } finally {
      setBusy(false);
      await queryClient.invalidateQueries({ queryKey: sessionsKey.queryKey });
    }
  };

  const list = sessions.data ?? [];
  return (
    <Card>
      <CardHeader className="flex flex-wrap items-start justify-between gap-3">
        <div className="grid gap-1.5">
          <CardTitle>Sessions &amp; Devices</CardTitle>
          <CardDescription>Everywhere you&apos;re currently logged in.</CardDescription>
        </div>
        <RelinkCodeButton />
      </CardHeader>
      <CardContent className="grid gap-2">
        {sessions.isPending ? (
          <div className="grid gap-3" aria-busy="true" aria-label="Loading sessions">
            <Skeleton className="h-14 w-full" />
            <Skeleton className="h-14 w-full" />
          </div>
        ) : sessions.isError ? (
          <p className="text-sm text-destructive">Failed to load sessions. Check your connection and try again.</p>
        ) : list.length === 0 ? (
          <p className="text-sm text-muted-foreground">No active sessions found</p>
        ) : (
          <>
            <ul className="divide-y">
              {list.map((session) => (
                <SessionRow
                  key={session.id}
                  session={session}
                  busy={busy}
                  onRevoke={() => change(() => apiClient.revokeSession(session.id), "Session revoked", "Failed to revoke session")}
                />
              ))}
            </ul>
            {list.length > 1 && (
              <Button
                type="button"
                variant="outline"
                className="justify-self-start"
                disabled={busy}
                onClick={() => change(() => apiClient.revokeAllSessions(), "Logged out of all other devices", "Failed to log out other devices")}
              >
                Log out of all other devices
              </Button>
            )}
          </>
        )}
      </CardContent>
    </Card>
  );
}
