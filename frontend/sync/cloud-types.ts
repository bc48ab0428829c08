// The shapes of the cloud's answers that the front end reads. Fields the callers do not read are
// left open.

export interface CloudUser {
  id: string;
  name?: string;
  email?: string;
  role?: string;
  first_name?: string;
  last_name?: string;
  username?: string;
  store_id?: string | null;
  [field: string]: unknown;
}

/** The answer of `/login`, `/register` and a consumed re-link or hand-over code. */
export interface TokenAnswer {
  token?: string;
  user?: CloudUser;
  [field: string]: unknown;
}

/** The cloud profile of `/user`. */
export interface CloudProfile {
  id: string;
  store_id: string | null;
  first_name: string | null;
  last_name: string | null;
  phone: string | null;
  username: string | null;
  email: string | null;
  [field: string]: unknown;
}

export interface ProfileUpdate {
  first_name: string;
  last_name: string;
  phone: string | null;
}

/** One signed-in session or device of `/sessions`. */
export interface CloudSession {
  id: string;
  name: string | null;
  user_agent: string | null;
  device_id: string | null;
  ip_address: string | null;
  last_used_at: string | null;
  created_at: string;
  is_current: boolean;
}

export interface RelinkCode {
  code: string;
  expires_at: string;
}

export interface CloudStore {
  id: string;
  name: string;
  [field: string]: unknown;
}

/** What the cloud says after a change that returns no record. */
export interface CloudMessage {
  success?: boolean;
  message?: string;
  [field: string]: unknown;
}

export interface FleetFigure {
  value: number;
  growth?: string;
}

/** The answer of `/dashboard/stats`. */
export interface FleetStats {
  stats: {
    total_sales: FleetFigure;
    stores_count: number;
    last_sync: string;
    inventory_value: { value: number };
    customers: FleetFigure;
  };
  stores: { id: string; name: string; status?: string | null; lastSync?: string | null; sales?: string | null }[];
}
