// Fault switches: ways the network and the cloud misbehave, turned on by tests for matching
// requests. A switch matches by method, path and device id, and fires `count` times (for ever
// when no count is given); the first live switch that matches a request decides its fate.

export type FaultKind =
  /** The connection is cut before the request is read. */
  | { kind: "refuse" }
  /** Answers this status and JSON body without applying the request. */
  | { kind: "status"; status: number; body?: unknown }
  /** Waits, then handles the request normally. */
  | { kind: "delay"; ms: number }
  /** Answers 200 with a body that is not JSON (an HTML page unless given). */
  | { kind: "non-json"; body?: string; contentType?: string }
  /** Cuts the connection without applying the request. */
  | { kind: "drop-before" }
  /** Applies the request, then cuts the connection before the answer. */
  | { kind: "drop-after" }
  /** Applies the request, then waits before answering: the answer is outstanding while the work is done. */
  | { kind: "delay-after"; ms: number }
  /** Applies the request twice, as a retried delivery would, and answers the second result. */
  | { kind: "apply-twice" }
  /** Answers every list in the answer (or the one at `field`; a pull page's tables under `changes`) with its rows twice. */
  | { kind: "repeat-rows"; field?: string }
  /** Answers every list in the answer (or the one at `field`) in another order. */
  | { kind: "shuffle-rows"; field?: string }
  /**
   * Holds matching requests until `count` of them wait (or `releaseHeld` is called), then handles
   * them in `order` (indices in arrival order; reversed when not given).
   */
  | { kind: "hold"; order?: number[] }
  /** Cuts every request of `deviceId` until the device is healed. */
  | { kind: "cut" };

export type FaultSpec = FaultKind & {
  method?: string;
  /** The path below /api/v1: exact, or a prefix when it ends with "*". */
  path?: string;
  deviceId?: string;
  count?: number;
};

export interface Fault {
  id: number;
  spec: FaultSpec;
  remaining: number;
}

interface HeldRequests {
  spec: FaultSpec;
  waiting: (() => void)[];
}

export interface RequestFacts {
  method: string;
  path: string;
  deviceId: string | null;
}

function matches(spec: FaultSpec, facts: RequestFacts): boolean {
  if (spec.method && spec.method.toUpperCase() !== facts.method) return false;
  if (spec.deviceId && spec.deviceId !== facts.deviceId) return false;
  if (spec.path) {
    if (spec.path.endsWith("*")) return facts.path.startsWith(spec.path.slice(0, -1));
    return facts.path === spec.path;
  }
  return true;
}

export class FaultSwitches {
  private faults: Fault[] = [];
  private nextId = 1;
  private held = new Map<number, HeldRequests>();

  add(spec: FaultSpec): number {
    if (spec.kind === "cut" && !spec.deviceId) throw new Error("A cut needs the device id it cuts off");
    const id = this.nextId++;
    this.faults.push({ id, spec, remaining: spec.count ?? Number.POSITIVE_INFINITY });
    return id;
  }

  remove(id: number): void {
    this.faults = this.faults.filter((fault) => fault.id !== id);
    this.releaseHeld(id);
  }

  clear(): void {
    for (const id of [...this.held.keys()]) this.releaseHeld(id);
    this.faults = [];
  }

  cutDevice(deviceId: string): number {
    return this.add({ kind: "cut", deviceId });
  }

  healDevice(deviceId: string): void {
    this.faults = this.faults.filter((fault) => !(fault.spec.kind === "cut" && fault.spec.deviceId === deviceId));
  }

  /** True while a switch that refuses every connection is on. */
  refusesAllConnections(): boolean {
    return this.faults.some((fault) => fault.spec.kind === "refuse" && !fault.spec.method && !fault.spec.path && !fault.spec.deviceId);
  }

  /** Takes one firing of the first matching switch, or null. */
  take(facts: RequestFacts): FaultSpec | null {
    const fault = this.faults.find((candidate) => matches(candidate.spec, facts));
    if (!fault) return null;
    if (fault.spec.kind !== "hold") this.spend(fault);
    return fault.spec;
  }

  private spend(fault: Fault): void {
    fault.remaining -= 1;
    if (fault.remaining <= 0) this.faults = this.faults.filter((other) => other !== fault);
  }

  /**
   * Waits until the hold switch lets this request go on. The caller handles the request without
   * waiting again after this resolves, so released requests are handled in the release order.
   */
  hold(facts: RequestFacts): Promise<void> {
    const fault = this.faults.find((candidate) => candidate.spec.kind === "hold" && matches(candidate.spec, facts));
    if (!fault) return Promise.resolve();
    return new Promise((resolve) => {
      const group = this.held.get(fault.id) ?? { spec: fault.spec, waiting: [] };
      group.waiting.push(resolve);
      this.held.set(fault.id, group);
      this.spend(fault);
      // Released on the next turn, once this request waits like the others.
      if (fault.remaining <= 0) setImmediate(() => this.releaseHeld(fault.id));
    });
  }

  /** Lets held requests go on, in the order their switch names (reversed arrival otherwise). */
  releaseHeld(id?: number): void {
    for (const [faultId, { spec, waiting }] of [...this.held]) {
      if (id !== undefined && faultId !== id) continue;
      this.held.delete(faultId);
      const order = spec.kind === "hold" && spec.order ? spec.order : waiting.map((_, index) => waiting.length - 1 - index);
      const released = new Set<number>();
      for (const index of order) {
        if (waiting[index] && !released.has(index)) waiting[index]();
        released.add(index);
      }
      // Requests the order leaves out still go on, last.
      waiting.forEach((release, index) => released.has(index) || release());
    }
  }
}

/** A copy of `answer` whose lists (or the one at `field`) are doubled or reordered. */
export function reshapeRows(answer: unknown, spec: { kind: "repeat-rows" | "shuffle-rows"; field?: string }): unknown {
  if (answer === null || typeof answer !== "object") return answer;
  const reshape = (rows: unknown[]) => {
    if (spec.kind === "repeat-rows") return [...rows, ...rows];
    if (rows.length < 2) return rows;
    // A fixed rotation and swap: a different order every time, and the same one on every run.
    const rotated = [...rows.slice(1), rows[0]];
    return rows.length === 2 ? rotated : [rotated[1], rotated[0], ...rotated.slice(2)];
  };
  if (Array.isArray(answer)) return reshape(answer);
  const copy: Record<string, unknown> = { ...(answer as Record<string, unknown>) };
  for (const [name, value] of Object.entries(copy)) {
    if (Array.isArray(value) && (spec.field === undefined || spec.field === name)) copy[name] = reshape(value);
  }
  // A pull page keeps its rows per table under `changes`.
  const changes = copy.changes;
  if (changes !== null && typeof changes === "object" && !Array.isArray(changes) && (spec.field === undefined || spec.field === "changes")) {
    copy.changes = Object.fromEntries(Object.entries(changes).map(([table, rows]) => [table, Array.isArray(rows) ? reshape(rows) : rows]));
  }
  return copy;
}
