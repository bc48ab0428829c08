"use client";

/** The count sheet: the lens, the virtualised table of rows with their entries, and the totals. */
import { format } from "date-fns";
import { useEffect, useState } from "react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button } from "@/foundation/ui/button";
import { Checkbox } from "@/foundation/ui/checkbox";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { ProductName } from "@/foundation/ui/product-name";
import { SearchInput } from "@/foundation/ui/search-input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import { SortableHeaderCell } from "@/foundation/ui/sortable-header-cell";
import { TableCell, TableHead, TableRow } from "@/foundation/ui/table";
import { VirtualTable } from "@/foundation/ui/virtual-table";
import {
  ALL_AUDIT_CATEGORIES,
  AUDIT_SORT_ACCESSORS,
  costDifference,
  isAuditItemCounted,
  quantityDifference,
  sellingDifference,
  type AuditCountRow,
  type AuditLens,
  type AuditSortColumn,
  type AuditStatus,
} from "../audit-rows";

export const AUDIT_ROW_HEIGHT = 49;

export interface AuditSort {
  column: AuditSortColumn;
  direction: "asc" | "desc";
}

export function sortAuditRows(rows: readonly AuditCountRow[], sort: AuditSort | null): AuditCountRow[] {
  if (!sort) return [...rows];
  const accessor = AUDIT_SORT_ACCESSORS[sort.column];
  const sign = sort.direction === "asc" ? 1 : -1;
  return [...rows].sort((a, b) => {
    const x = accessor(a);
    const y = accessor(b);
    return (x < y ? -1 : x > y ? 1 : 0) * sign;
  });
}

function lastCounted(value: string | null | undefined): string {
  if (!value) return "Never";
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? "Unknown" : format(date, "dd/MM/yyyy HH:mm");
}

const signed = (value: number, text: string) => (value > 0 ? `+${text}` : text);

/** A number field that keeps what is being typed and reports each readable value. */
function NumberCell({
  value,
  placeholder,
  label,
  disabled,
  step,
  onValue,
  onClear,
}: {
  value: number | undefined;
  placeholder?: string;
  label: string;
  disabled: boolean;
  step?: number;
  onValue: (value: number) => void;
  onClear?: () => void;
}) {
  const [text, setText] = useState(value === undefined ? "" : String(value));
  const [focused, setFocused] = useState(false);
  useEffect(() => {
    if (!focused) setText(value === undefined ? "" : String(value));
  }, [value, focused]);
  return (
    <Input
      type="number"
      inputMode="decimal"
      min={0}
      step={step}
      aria-label={label}
      className="h-8 w-24"
      value={text}
      placeholder={placeholder}
      disabled={disabled}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
      onChange={(event) => {
        const next = event.target.value;
        setText(next);
        if (next.trim() === "") onClear?.();
        else if (Number.isFinite(Number(next)) && Number(next) >= 0) onValue(Number(next));
      }}
    />
  );
}

export interface CountLedgerProps {
  rows: readonly AuditCountRow[];
  visible: readonly AuditCountRow[];
  lens: AuditLens;
  lensActive: boolean;
  categories: { category: string; count: number }[];
  sort: AuditSort | null;
  readOnly: boolean;
  canEditCost: boolean;
  canEditPrice: boolean;
  loaded: boolean;
  onLens: (lens: AuditLens) => void;
  onSort: (column: AuditSortColumn) => void;
  onCount: (productId: string, entered: number | undefined) => void;
  onClearCount: (productId: string) => void;
  onPrice: (productId: string, field: "countedCostPrice" | "countedSellingPrice", value: number) => void;
  onClearLens: () => void;
}

const COLUMNS: [AuditSortColumn, string][] = [
  ["countedQty", "Counted Qty"],
  ["systemQty", "System Qty"],
  ["diffQty", "Diff Qty"],
  ["costPrice", "Cost Price"],
  ["countedCostPrice", "Counted Cost"],
  ["diffCost", "Diff Cost"],
  ["sellingPrice", "Selling Price"],
  ["countedSellingPrice", "Counted Selling"],
  ["diffSelling", "Diff Selling"],
  ["lastAuditedAt", "Last Counted"],
];

export function CountLedger(props: CountLedgerProps) {
  const { rows, visible, lens, sort, readOnly } = props;
  const money = useFormatCurrency();
  const countedRows = rows.filter(isAuditItemCounted).length;
  const totals = visible.reduce(
    (sum, row) => ({ qty: sum.qty + quantityDifference(row), cost: sum.cost + costDifference(row), selling: sum.selling + sellingDifference(row) }),
    { qty: 0, cost: 0, selling: 0 },
  );
  const moneyOrDash = (value: number | undefined) => (value === undefined ? "—" : money(value));

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3" data-slot="count-ledger">
      <div>
        <h3 className="text-base font-semibold">Physical inventory</h3>
        <p className="text-sm text-muted-foreground">
          Counted Qty starts empty: type what you actually counted, or tick a row whose count matched the system. Each entry is checked against stock as it stands at that moment.
        </p>
        <p className="text-sm" data-slot="count-figures">
          {visible.length} shown of {rows.length} · {countedRows} counted
        </p>
      </div>
      <div className="flex flex-wrap items-end gap-3">
        <div className="flex flex-col gap-1">
          <Label htmlFor="count-category">Category</Label>
          <Select value={lens.category} onValueChange={(category) => props.onLens({ ...lens, category })}>
            <SelectTrigger id="count-category" className="w-48">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={ALL_AUDIT_CATEGORIES}>All Categories</SelectItem>
              {props.categories.map(({ category, count }) => (
                <SelectItem key={category} value={category}>
                  {category} ({count})
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="flex flex-col gap-1">
          <Label htmlFor="count-status">Count</Label>
          <Select value={lens.status} onValueChange={(status) => props.onLens({ ...lens, status: status as AuditStatus })}>
            <SelectTrigger id="count-status" className="w-44">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="all">All Items</SelectItem>
              <SelectItem value="counted">Counted</SelectItem>
              <SelectItem value="uncounted">Not Counted</SelectItem>
              <SelectItem value="differences">Qty Differences</SelectItem>
            </SelectContent>
          </Select>
        </div>
        <SearchInput
          className="min-w-56 flex-1"
          value={lens.search}
          onChange={(search) => props.onLens({ ...lens, search })}
          placeholder="Search by name or SKU"
          aria-label="Search by name or SKU"
        />
      </div>

      {!props.loaded ? (
        <p className="py-10 text-center text-sm text-muted-foreground">Loading items...</p>
      ) : visible.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-10 text-center">
          <p className="font-medium">No items match</p>
          <p className="text-sm text-muted-foreground">Try a different search term or category.</p>
          {props.lensActive && (
            <Button variant="outline" size="sm" onClick={props.onClearLens}>
              Clear filters
            </Button>
          )}
        </div>
      ) : (
        <VirtualTable
          aria-label="Physical inventory count"
          rows={visible}
          rowHeight={AUDIT_ROW_HEIGHT}
          overscan={10}
          columnCount={COLUMNS.length + 1}
          className="max-h-none min-h-0 flex-1"
          header={
            <>
              <TableRow>
                <TableHead className="sticky left-0 z-20 min-w-56 bg-background">Item</TableHead>
                {COLUMNS.map(([column, label]) => (
                  <SortableHeaderCell
                    key={column}
                    label={label}
                    active={sort?.column === column}
                    direction={sort?.column === column ? sort.direction : "asc"}
                    onClick={() => props.onSort(column)}
                    className="whitespace-nowrap"
                  />
                ))}
              </TableRow>
              <TableRow data-slot="count-totals" className="bg-muted/50 font-medium">
                <TableHead className="sticky left-0 z-20 bg-muted">Totals{props.lensActive ? " (filtered)" : ""}</TableHead>
                <TableHead />
                <TableHead />
                <TableHead>{signed(totals.qty, String(totals.qty))}</TableHead>
                <TableHead />
                <TableHead />
                <TableHead>{signed(totals.cost, money(totals.cost))}</TableHead>
                <TableHead />
                <TableHead />
                <TableHead>{signed(totals.selling, money(totals.selling))}</TableHead>
                <TableHead />
              </TableRow>
            </>
          }
          renderRow={(row) => {
            const counted = isAuditItemCounted(row);
            const diff = quantityDifference(row);
            return (
              <TableRow key={row.id} data-slot="count-row" data-product-id={row.id} style={{ height: AUDIT_ROW_HEIGHT }}>
                <TableCell className="sticky left-0 z-10 bg-background">
                  <div className="flex items-center gap-2">
                    <Checkbox
                      aria-label={`Mark ${row.name.toUpperCase()} as counted`}
                      checked={row.counted === true}
                      disabled={readOnly}
                      onCheckedChange={(checked) => (checked === true ? props.onCount(row.id, undefined) : props.onClearCount(row.id))}
                    />
                    <div className="min-w-0">
                      <ProductName name={row.name} className="max-w-48 font-medium" />
                      <span className="block text-xs text-muted-foreground">{row.sku}</span>
                    </div>
                  </div>
                </TableCell>
                <TableCell>
                  <NumberCell
                    label={`Counted quantity of ${row.name.toUpperCase()}`}
                    value={row.countedQty}
                    placeholder={String(row.systemQty)}
                    disabled={readOnly}
                    onValue={(value) => props.onCount(row.id, value)}
                    onClear={() => props.onClearCount(row.id)}
                  />
                </TableCell>
                <TableCell>{row.systemQty}</TableCell>
                <TableCell>{counted ? signed(diff, String(diff)) : "—"}</TableCell>
                <TableCell>{moneyOrDash(row.costPrice)}</TableCell>
                <TableCell>
                  {props.canEditCost ? (
                    <NumberCell
                      label={`Counted cost of ${row.name.toUpperCase()}`}
                      value={row.countedCostPrice}
                      step={10}
                      disabled={readOnly}
                      onValue={(value) => props.onPrice(row.id, "countedCostPrice", value)}
                    />
                  ) : (
                    moneyOrDash(row.countedCostPrice)
                  )}
                </TableCell>
                <TableCell>{counted ? signed(costDifference(row), money(costDifference(row))) : "—"}</TableCell>
                <TableCell>{moneyOrDash(row.sellingPrice)}</TableCell>
                <TableCell>
                  {props.canEditPrice ? (
                    <NumberCell
                      label={`Counted selling price of ${row.name.toUpperCase()}`}
                      value={row.countedSellingPrice}
                      disabled={readOnly}
                      onValue={(value) => props.onPrice(row.id, "countedSellingPrice", value)}
                    />
                  ) : (
                    moneyOrDash(row.countedSellingPrice)
                  )}
                </TableCell>
                <TableCell>{counted ? signed(sellingDifference(row), money(sellingDifference(row))) : "—"}</TableCell>
                <TableCell className="whitespace-nowrap">{lastCounted(row.lastAuditedAt)}</TableCell>
              </TableRow>
            );
          }}
        />
      )}
    </div>
  );
}
