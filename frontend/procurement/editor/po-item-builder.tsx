"use client";

/**
 * The editor's lines: the product picker (choosing a product already on the order adds one more
 * of it), the filter, a table from 640 px or a card per line below, the removal with "Undo", and
 * for an immediate purchase the received stock's cost, batch, expiry and new selling price.
 */
import { SearchIcon, Trash2Icon } from "lucide-react";
import { memo, useCallback, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { ProductCombobox } from "@/catalog/product-form/product-combobox";
import type { PickerOption } from "@/catalog/product-form/picker-candidates";
import { CURRENT_COST_HINT } from "@/catalog/product-form/form-rules";
import { cn } from "@/foundation/format/cn";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import {
  Button,
  DatePickerInput,
  EmptyState,
  HintTooltip,
  Input,
  Popover,
  PopoverContent,
  PopoverTrigger,
  ProductName,
  SearchInput,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  useMediaQuery,
} from "@/foundation/ui";
import { useDisplayName } from "@/identity";
import { addOrMergeLineItem, clampMoneyInput, getImmediateUnitCost, getLineTotal, isGiven, type ProductForLine, type PurchaseOrderType } from "../line-arithmetic";
import { marginPercent, type EditorLine } from "./editor-rules";
import type { OfferedProduct } from "./use-procurement-data";

export interface POItemBuilderProps {
  type: PurchaseOrderType;
  lines: readonly EditorLine[];
  onLinesChange: (update: (lines: EditorLine[]) => EditorLine[]) => void;
  products: readonly OfferedProduct[];
  /** The picker's "create" entry, with the typed name. */
  onCreateProduct: (name: string) => void;
}

let lineKeys = 0;
/** A key for a line that has no stored id yet. */
export const newLineKey = () => `new-${++lineKeys}`;

/** The lines with one more of the product: its line raised, or a new line at the end. */
export function withProduct(lines: readonly EditorLine[], product: ProductForLine): EditorLine[] {
  const { lines: next } = addOrMergeLineItem(lines, product);
  return next.map((line, index) => (index === lines.length ? { ...line, key: newLineKey() } : line)) as EditorLine[];
}

export function POItemBuilder({ type, lines, onLinesChange, products, onCreateProduct }: POItemBuilderProps) {
  const display = useDisplayName();
  const wide = useMediaQuery("(min-width: 640px)");
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState("");
  const pickerInput = useRef<HTMLInputElement>(null);
  const options = useMemo<PickerOption[]>(
    () =>
      products.map((product) => ({
        name: product.name,
        source: "local",
        localId: product.id,
        generic_name: product.generic_name,
        barcode: product.barcode,
        manufacturer: product.manufacturer,
        strength: product.strength,
        dosageForm: product.dosage_form,
        stock_quantity: product.stock_quantity,
        stock_owed: product.stock_owed,
        reorder_level: product.reorder_level,
      })),
    [products],
  );
  const byId = useMemo(() => new Map(products.map((product) => [product.id, product])), [products]);

  const choose = (option: PickerOption) => {
    if (option.source !== "local" || !option.localId) {
      setSearch(option.name);
      return;
    }
    const product = byId.get(option.localId);
    setSearch("");
    if (!product) return;
    const merged = lines.some((line) => line.product_id === product.id);
    onLinesChange((current) => withProduct(current, product));
    if (merged) toast(`Quantity increased for ${display(product.name)}`);
  };

  // Stable across keys, so that a key in one line (or in the picker) draws only what it changed.
  const change = useCallback(
    (key: string, patch: Partial<EditorLine>) => onLinesChange((current) => current.map((line) => (line.key === key ? { ...line, ...patch } : line))),
    [onLinesChange],
  );
  const linesNow = useRef(lines);
  linesNow.current = lines;
  const remove = useCallback(
    (line: EditorLine) => {
      const at = linesNow.current.findIndex((entry) => entry.key === line.key);
      onLinesChange((current) => current.filter((entry) => entry.key !== line.key));
      toast(`${display(line.product_name ?? "")} removed`, {
        action: {
          label: "Undo",
          onClick: () => onLinesChange((current) => (current.some((entry) => entry.key === line.key) ? current : [...current.slice(0, at), line, ...current.slice(at)])),
        },
      });
    },
    [onLinesChange, display],
  );

  const needle = filter.trim().toLowerCase();
  const shown = useMemo(() => (needle ? lines.filter((line) => (line.product_name ?? "").toLowerCase().includes(needle)) : lines), [lines, needle]);

  return (
    <div className="grid gap-3" data-slot="po-item-builder">
      <ProductCombobox
        aria-label="Search item by name, SKU or barcode"
        placeholder="Search item by name, SKU or barcode"
        value={search}
        onChange={choose}
        products={options}
        showGlobalSuggestions={false}
        onCreateNew={(name) => onCreateProduct(name)}
        showSearchIcon
        inputRef={(element) => {
          pickerInput.current = element;
          if (element && lines.length === 0 && document.activeElement === document.body) element.focus();
        }}
      />
      {lines.length > 1 && <SearchInput value={filter} onChange={setFilter} placeholder="Filter items in this order" aria-label="Filter items in this order" />}
      {lines.length === 0 ? (
        <EmptyState
          icon={SearchIcon}
          title="Search above to add items to this order"
          action={{ label: "Search for an item", onClick: () => pickerInput.current?.focus() }}
        />
      ) : shown.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">No items on this order match that filter</p>
      ) : wide ? (
        <LinesTable type={type} lines={shown} byId={byId} onChange={change} onRemove={remove} />
      ) : (
        <ul className="grid gap-2">
          {shown.map((line) => (
            <LineCard key={line.key} type={type} line={line} product={byId.get(line.product_id)} onChange={change} onRemove={remove} />
          ))}
        </ul>
      )}
    </div>
  );
}

/** What a line's fields take: the line, its product and a change to it. */
interface LineFieldProps {
  line: EditorLine;
  product: OfferedProduct | undefined;
  onChange: (patch: Partial<EditorLine>) => void;
}

const wholeNumber = (text: string) => Math.max(0, Number.parseInt(text, 10) || 0);

/**
 * A box sized by its own width and height (size and layout containment): typing into it, or a new
 * total in it, lays out that box alone rather than the whole page with a long order's table.
 */
export const OWN_LAYOUT = "[contain:size_layout]";

function QuantityInput({ line, onChange }: Pick<LineFieldProps, "line" | "onChange">) {
  return (
    <Input
      aria-label={`Quantity of ${line.product_name ?? ""}`}
      inputMode="numeric"
      className={cn("w-20", OWN_LAYOUT)}
      value={String(line.bulk_quantity)}
      onChange={(event) => onChange({ bulk_quantity: wholeNumber(event.target.value) })}
    />
  );
}

function UnitCostInput({ line, onChange }: Pick<LineFieldProps, "line" | "onChange">) {
  return (
    <Input
      aria-label={`Unit Cost of ${line.product_name ?? ""}`}
      inputMode="decimal"
      className={cn("w-28", OWN_LAYOUT)}
      value={String(line.unit_cost)}
      onChange={(event) => {
        const cost = Math.max(0, Number(event.target.value) || 0);
        onChange({ unit_cost: cost, subtotal: (Number(line.bulk_quantity) || 0) * cost });
      }}
    />
  );
}

/** The immediate-purchase inputs of a line, laid out by the table and the card. Plain elements, no hooks. */
function immediateInputs({ line, product, onChange }: LineFieldProps, format: (amount: number) => string) {
  const thisYear = new Date().getFullYear();
  const name = line.product_name ?? "";
  return {
    newCost: (
      <HintTooltip text="The cost you're actually paying this time - leave blank to keep using the product's current cost">
        <Input
          aria-label={`New Cost of ${name}`}
          inputMode="decimal"
          className={cn("w-28", OWN_LAYOUT)}
          placeholder={format(Number(product?.cost_price) || 0)}
          value={String(line.cost_price_override ?? "")}
          onChange={(event) => onChange({ cost_price_override: clampMoneyInput(event.target.value) })}
        />
      </HintTooltip>
    ),
    lot: <Input aria-label={`Lot/Batch of ${name}`} className={cn("w-32", OWN_LAYOUT)} placeholder="e.g. BATCH-123" value={line.lot_number ?? ""} onChange={(event) => onChange({ lot_number: event.target.value })} />,
    expiry: (
      <DatePickerInput aria-label={`Expiry of ${name}`} value={line.expiry_date ?? ""} onChange={(expiry_date) => onChange({ expiry_date })} disablePast fromYear={thisYear} toYear={thisYear + 15} />
    ),
    price: <SellPricePopover line={line} product={product} onChange={onChange} />,
  };
}

function RemoveButton({ line, onRemove }: { line: EditorLine; onRemove: () => void }) {
  return (
    <Button type="button" variant="ghost" size="icon" aria-label={`Remove ${line.product_name ?? ""}`} onClick={onRemove}>
      <Trash2Icon />
    </Button>
  );
}

/** A line as the table and the card take it: the changes and the removal name the line, so one handler serves every line. */
interface LineEntryProps {
  type: PurchaseOrderType;
  line: EditorLine;
  product: OfferedProduct | undefined;
  onChange: (key: string, patch: Partial<EditorLine>) => void;
  onRemove: (line: EditorLine) => void;
}

const LinesTable = memo(function LinesTable({
  type,
  lines,
  byId,
  onChange,
  onRemove,
}: {
  type: PurchaseOrderType;
  lines: readonly EditorLine[];
  byId: Map<string, OfferedProduct>;
  onChange: (key: string, patch: Partial<EditorLine>) => void;
  onRemove: (line: EditorLine) => void;
}) {
  const immediate = type === "immediate";
  return (
    <Table aria-label="Order items">
      <TableHeader>
        <TableRow>
          <TableHead>Item</TableHead>
          {immediate ? (
            <>
              <TableHead title="Quantity currently on hand, before this order is received">Stock</TableHead>
              <TableHead>Received</TableHead>
              <TableHead title={CURRENT_COST_HINT}>Current Cost</TableHead>
              <TableHead>New Cost</TableHead>
              <TableHead>Lot/Batch</TableHead>
              <TableHead>Expiry</TableHead>
              <TableHead>Total</TableHead>
              <TableHead title="Updates the product's selling price store-wide once this order is received - leave blank to keep the current price">Sell Price</TableHead>
            </>
          ) : (
            <>
              <TableHead>Qty</TableHead>
              <TableHead>Unit Cost</TableHead>
              <TableHead>Subtotal</TableHead>
            </>
          )}
          <TableHead>
            <span className="sr-only">Remove</span>
          </TableHead>
        </TableRow>
      </TableHeader>
      <TableBody>
        {lines.map((line) => (
          <LineRow key={line.key} type={type} line={line} product={byId.get(line.product_id)} onChange={onChange} onRemove={onRemove} />
        ))}
      </TableBody>
    </Table>
  );
});

const LineRow = memo(function LineRow({ type, line, product, onChange, onRemove }: LineEntryProps) {
  const format = useFormatCurrency();
  const immediate = type === "immediate";
  const patch = (change: Partial<EditorLine>) => onChange(line.key, change);
  const inputs = immediate ? immediateInputs({ line, product, onChange: patch }, format) : null;
  return (
    // Its own paint layer, so that a change in one line repaints that line only.
    <TableRow data-slot="po-line" className="relative">
      <TableCell className="max-w-48">
        <ProductName name={line.product_name ?? ""} className="font-medium" />
        {!immediate && <span className="block text-xs text-muted-foreground">{`${line.bulk_unit || "Carton"}(s)`}</span>}
      </TableCell>
      {inputs ? (
        <>
          <TableCell className="tabular-nums">{Number(product?.stock_quantity) || 0}</TableCell>
          <TableCell>
            <QuantityInput line={line} onChange={patch} />
          </TableCell>
          <TableCell className="tabular-nums">{format(Number(product?.cost_price) || 0)}</TableCell>
          <TableCell>{inputs.newCost}</TableCell>
          <TableCell>{inputs.lot}</TableCell>
          <TableCell>{inputs.expiry}</TableCell>
          <TableCell className="tabular-nums" data-slot="po-line-total">
            <LineTotal line={line} type={type} />
          </TableCell>
          <TableCell>{inputs.price}</TableCell>
        </>
      ) : (
        <>
          <TableCell>
            <QuantityInput line={line} onChange={patch} />
          </TableCell>
          <TableCell>
            <UnitCostInput line={line} onChange={patch} />
          </TableCell>
          <TableCell className="tabular-nums" data-slot="po-line-total">
            <LineTotal line={line} type={type} />
          </TableCell>
        </>
      )}
      <TableCell>
        <RemoveButton line={line} onRemove={() => onRemove(line)} />
      </TableCell>
    </TableRow>
  );
});

/** The line's total in a box of its own size, wide enough for a total in the hundreds of millions. */
function LineTotal({ line, type }: { line: EditorLine; type: PurchaseOrderType }) {
  const format = useFormatCurrency();
  return <span className={cn("block h-5 w-32 whitespace-nowrap", OWN_LAYOUT)}>{format(getLineTotal(line, type))}</span>;
}

const LineCard = memo(function LineCard({ type, line, product, onChange, onRemove }: LineEntryProps) {
  const format = useFormatCurrency();
  const patch = (change: Partial<EditorLine>) => onChange(line.key, change);
  const inputs = type === "immediate" ? immediateInputs({ line, product, onChange: patch }, format) : null;
  return (
    <li className="grid gap-2 rounded-md border p-3" data-slot="po-line">
      <div className="flex items-center justify-between gap-2">
        <ProductName name={line.product_name ?? ""} className="font-medium" />
        <RemoveButton line={line} onRemove={() => onRemove(line)} />
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <QuantityInput line={line} onChange={patch} />
        <span className="text-sm text-muted-foreground">{`${line.bulk_unit || "Carton"}(s)`}</span>
        {!inputs && <UnitCostInput line={line} onChange={patch} />}
        <span className="ml-auto font-medium tabular-nums" data-slot="po-line-total">
          {format(getLineTotal(line, type))}
        </span>
      </div>
      {inputs && (
        <div className="flex flex-wrap gap-2">
          {inputs.newCost}
          {inputs.lot}
          {inputs.expiry}
          {inputs.price}
        </div>
      )}
    </li>
  );
});

function SellPricePopover({ line, product, onChange }: LineFieldProps) {
  const format = useFormatCurrency();
  const current = product?.selling_price ?? null;
  const typed = isGiven(line.selling_price) ? Number(line.selling_price) : null;
  const changed = typed !== null && typed !== Number(current);
  const price = typed ?? Number(current ?? 0);
  const cost = getImmediateUnitCost(line);
  const margin = marginPercent(price, cost);
  const belowCost = margin === null || price - cost <= 0;
  const name = line.product_name ?? "";
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button type="button" variant="outline" size="sm">
          {changed ? format(typed) : "Review price"}
          <span className="sr-only">{` · Sell Price of ${name}`}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent className="grid w-60 gap-2">
        <p className="text-sm">{`Cost: ${format(cost)}`}</p>
        <label className="grid gap-1 text-sm font-medium">
          Sell Price
          <Input
            inputMode="decimal"
            value={isGiven(line.selling_price) ? String(line.selling_price) : current === null ? "" : String(current)}
            onChange={(event) => onChange({ selling_price: clampMoneyInput(event.target.value) })}
          />
        </label>
        <p className={cn("text-sm", belowCost && "text-red-700 dark:text-red-400")}>{`Margin:${margin === null ? "" : ` ${margin}`}${belowCost ? " — below cost" : ""}`}</p>
      </PopoverContent>
    </Popover>
  );
}
