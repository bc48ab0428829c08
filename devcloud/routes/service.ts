// Service-wide settings read by every till, and the client error telemetry the tills send.
import { refuse, type Route } from "../routing";

const MAX_TELEMETRY_BYTES = 64 * 1024;

export const serviceRoutes: Route[] = [
  {
    method: "GET",
    path: "/system-configs/:key",
    auth: true,
    handler: (ctx) => {
      const row = ctx.db.prepare("SELECT value FROM system_configs WHERE key = ?").get(ctx.params.key) as { value: string } | undefined;
      if (!row) throw refuse(404, "Config not found.");
      return { success: true, data: JSON.parse(row.value) };
    },
  },
  {
    method: "POST",
    path: "/logs/client-error",
    auth: false,
    handler: (ctx) => {
      const text = JSON.stringify(ctx.body);
      if (text.length > MAX_TELEMETRY_BYTES) throw refuse(413, "The report is too large.");
      const deviceId = typeof ctx.body.deviceId === "string" ? ctx.body.deviceId : null;
      ctx.db
        .prepare("INSERT INTO client_errors (received_at, user_id, device_id, body) VALUES (?, ?, ?, ?)")
        .run(ctx.clock.iso(), ctx.optionalCaller?.user.id ?? null, deviceId, text);
      return { success: true };
    },
  },
];
