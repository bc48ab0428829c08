// The stand-in's one route table: every endpoint under /api/v1. A new area adds its module here.
import type { Route } from "../routing";
import { accountRoutes } from "./account";
import { accountResetRoutes } from "./account-reset";
import { adminTillRoutes } from "./admin-till";
import { auditSessionRoutes } from "./audit-sessions";
import { dashboardRoutes } from "./dashboard";
import { feedRoutes } from "./feeds";
import { handoffRoutes } from "./handoff";
import { paymentAccountRoutes } from "./payment-accounts";
import { serviceRoutes } from "./service";
import { sessionRoutes } from "./sessions";
import { storeRoutes } from "./stores";
import { syncPullRoutes } from "./sync-pull";
import { syncPushRoutes } from "./sync-push";

export const ROUTES: readonly Route[] = [
  ...accountRoutes,
  ...accountResetRoutes,
  ...sessionRoutes,
  ...storeRoutes,
  ...dashboardRoutes,
  ...serviceRoutes,
  ...syncPushRoutes,
  ...syncPullRoutes,
  ...adminTillRoutes,
  ...handoffRoutes,
  ...paymentAccountRoutes,
  ...auditSessionRoutes,
  ...feedRoutes,
];
