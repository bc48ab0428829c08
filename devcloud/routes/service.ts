// Service-wide settings read by every till, the client error telemetry and the messages to support the tills send.
import { refuse, type Route } from "../routing";

const MAX_TELEMETRY_BYTES = 64 * 1024;
const MAX_SUPPORT_BYTES = 256 * 1024;

const textOf = (value: unknown) => (typeof value === "string" ? value : null);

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
    // A message to support (the tills' device reports among them); kept, never answered.
    method: "POST",
    path: "/support",
    auth: false,
    handler: (ctx) => {
      if (JSON.stringify(ctx.body).length > MAX_SUPPORT_BYTES) throw refuse(413, "The message is too large.");
      const message = textOf(ctx.body.message);
      if (!message) throw refuse(422, "The message field is required.");
      ctx.db
        .prepare("INSERT INTO support_reports (received_at, name, email, subject, message) VALUES (?, ?, ?, ?, ?)")
        .run(ctx.clock.iso(), textOf(ctx.body.name), textOf(ctx.body.email), textOf(ctx.body.subject), message);
      return { success: true, message: "Thanks, support has your message." };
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
