"use client";

/**
 * One printed document (receipt, tax invoice or quote) laid out for the 80 mm roll or for A4.
 * Store texts are shown as text, never as markup. The page is black on white whatever the theme,
 * since it is what the printer prints.
 */
import JsBarcode from "jsbarcode";
import { useLayoutEffect, useRef } from "react";
import { MAKER_WEB_ADDRESS, RECEIPT_FOOTER_DEFAULT } from "@/foundation/build/constants";
import { cn } from "@/foundation/format/cn";
import { formatCurrency } from "@/foundation/format/currency";
import { useStore } from "@/identity";
import { displayName, isUppercaseDisplay } from "@/identity/store/display-case";
import type { ReceiptPaperSize } from "./receipt-paper-size";
import type { ReceiptTransaction } from "./receipt-transaction";

export type ReceiptDocumentType = "receipt" | "tax" | "quote";

/** The store columns a document reads. */
export interface ReceiptStoreProfile {
  name?: string | null;
  address?: string | null;
  phone?: string | null;
  tax_number?: string | null;
  logo_url?: string | null;
  receipt_tagline?: string | null;
  receipt_header?: string | null;
  receipt_footer?: string | null;
  show_logo_on_receipt?: number | null;
  receipt_logo_position?: string | null;
  show_address_on_receipt?: number | null;
  show_phone_on_receipt?: number | null;
  show_barcode_on_receipt?: number | null;
  hide_powered_by?: number | null;
  currency?: string | null;
  vat_percentage?: number | null;
  uppercase_display_enabled?: number | null;
}

const NUMBER_PREFIX: Record<ReceiptDocumentType, string> = { receipt: "RCT-", tax: "INV-", quote: "QTE-" };
const NUMBER_LABEL: Record<ReceiptDocumentType, string> = {
  receipt: "Receipt no:",
  tax: "Tax invoice no:",
  quote: "Quote no:",
};

/** The document number: its prefix and the id's first group, upper-cased. */
export function receiptDocumentNumber(id: string, documentType: ReceiptDocumentType): string {
  return NUMBER_PREFIX[documentType] + (id.split("-")[0] ?? "").toUpperCase();
}

/** Day/month/year and 24-hour time; the text itself when it is not a date. */
function documentDate(value: string): string {
  const date = new Date(value);
  if (!value || Number.isNaN(date.getTime())) return value;
  return date.toLocaleString("en-GB", {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
    hour: "2-digit",
    minute: "2-digit",
    hour12: false,
  });
}

const isOn = (value: number | null | undefined) => Number(value) === 1;

/** The code prints unless the store turned it off with 0; a store that never chose prints it. */
export function isBarcodeShown(value: unknown): boolean {
  return value === null || value === undefined || Number(value) !== 0;
}

function Barcode({ value, paperSize }: { value: string; paperSize: ReceiptPaperSize }) {
  const svg = useRef<SVGSVGElement>(null);
  useLayoutEffect(() => {
    if (!svg.current) return;
    try {
      JsBarcode(svg.current, value, {
        format: "CODE128",
        displayValue: false,
        width: paperSize === "thermal" ? 1 : 1.2,
        height: 30,
        background: "transparent",
      });
    } catch {
      // A value the code cannot carry leaves the space empty rather than breaking the document.
    }
  }, [value, paperSize]);
  // On the roll a long id is wider than the paper: the code is scaled down to fit, never cut off.
  return (
    <svg
      ref={svg}
      data-slot="receipt-barcode"
      role="img"
      aria-label={`Barcode ${value}`}
      className={cn("mx-auto block", paperSize === "thermal" && "h-auto max-w-full")}
    />
  );
}

function Row({ label, value, bold }: { label: string; value: string; bold?: boolean }) {
  return (
    <div className={cn("flex justify-between gap-2", bold && "font-bold")}>
      <span>{label}</span>
      <span className="text-right">{value}</span>
    </div>
  );
}

export interface ReceiptViewProps {
  transaction: ReceiptTransaction;
  paperSize?: ReceiptPaperSize;
  documentType?: ReceiptDocumentType;
  /** Store columns laid over the stored ones (the settings preview). */
  profileOverride?: ReceiptStoreProfile;
}

export function ReceiptView({ transaction, paperSize = "a4", documentType = "receipt", profileOverride }: ReceiptViewProps) {
  const { storeProfile } = useStore();
  const profile: ReceiptStoreProfile = { ...(storeProfile as ReceiptStoreProfile | null), ...profileOverride };
  const money = (amount: number) => formatCurrency(Number(amount) || 0, profile.currency);
  const thermal = paperSize === "thermal";
  const quote = documentType === "quote";
  const uppercase = isUppercaseDisplay(profile.uppercase_display_enabled);

  const showLogo = isOn(profile.show_logo_on_receipt) && Boolean(profile.logo_url);
  const logoBeside = profile.receipt_logo_position === "beside";
  const showSubtotal = transaction.tax > 0 || transaction.discount > 0;
  const taxRate = transaction.taxRate ?? (Number(profile.vat_percentage) || 0);
  const footer = profile.receipt_footer === null || profile.receipt_footer === undefined ? RECEIPT_FOOTER_DEFAULT : profile.receipt_footer;
  const splits = transaction.paymentMethod === "mixed" ? (transaction.paymentSplits ?? []) : [];
  const showPaid =
    transaction.amountPaid !== transaction.total || transaction.change > 0 || transaction.paymentMethod === "credit";
  const method = (transaction.paymentMethod || "").toUpperCase();

  const logo = showLogo ? (
    // eslint-disable-next-line @next/next/no-img-element -- a stored data or file address, printed as is
    <img src={profile.logo_url ?? ""} alt="" className={cn("object-contain grayscale", thermal ? "h-12 w-12" : "h-16 w-16", !logoBeside && "mx-auto")} />
  ) : null;

  return (
    <div
      data-slot="receipt"
      data-paper-size={paperSize}
      data-document-type={documentType}
      className={cn(
        "bg-white text-black",
        thermal ? "w-[80mm] p-2 font-mono text-[11px] leading-snug" : "w-full p-6 text-sm leading-normal",
      )}
    >
      <header className="border-b border-black pb-2 text-center">
        <div className={cn(logoBeside && logo ? "flex items-center justify-center gap-3" : "grid gap-1")}>
          {logo}
          <div className="grid gap-0.5">
            <p className={cn("font-bold uppercase", thermal ? "text-sm" : "text-xl")}>{profile.name ?? ""}</p>
            {profile.receipt_tagline ? <p className="italic">{profile.receipt_tagline}</p> : null}
            {isOn(profile.show_address_on_receipt) && profile.address ? <p>{profile.address}</p> : null}
            {isOn(profile.show_phone_on_receipt) && profile.phone ? <p>{profile.phone}</p> : null}
            {documentType === "tax" && profile.tax_number ? <p>{`Tax No: ${profile.tax_number}`}</p> : null}
          </div>
        </div>
      </header>

      {quote ? <p className="my-2 border border-black py-1 text-center font-bold uppercase">Proforma Invoice</p> : null}

      <section className={cn("my-2 gap-x-6 gap-y-0.5", thermal ? "grid" : "grid grid-cols-2")}>
        <Row label={NUMBER_LABEL[documentType]} value={receiptDocumentNumber(transaction.id, documentType)} />
        <Row label="Customer:" value={transaction.customer?.name || "Walk-in Customer"} />
        {transaction.customer?.phone ? <Row label="Mobile:" value={transaction.customer.phone} /> : null}
        <Row label="Date:" value={documentDate(transaction.date)} />
        {transaction.cashier ? <Row label="Cashier:" value={transaction.cashier.toUpperCase()} /> : null}
      </section>

      <table className="w-full border-b border-black text-left">
        <thead>
          <tr className="border-y border-black">
            <th className="py-0.5 font-semibold">Item</th>
            <th className="py-0.5 text-right font-semibold">Qty</th>
            <th className="py-0.5 text-right font-semibold">Price</th>
            <th className="py-0.5 text-right font-semibold">Total</th>
          </tr>
        </thead>
        <tbody>
          {transaction.items.map((item) => (
            <tr key={item.id} className="align-top">
              <td className="py-0.5 pr-1 break-words">{displayName(item.name, uppercase)}</td>
              <td className="py-0.5 text-right">{item.quantity}</td>
              <td className="py-0.5 text-right">{money(item.unit_price)}</td>
              <td className="py-0.5 text-right">{money(item.subtotal)}</td>
            </tr>
          ))}
        </tbody>
      </table>

      <section className="my-2 grid gap-0.5">
        {showSubtotal ? <Row label="Sub total:" value={money(transaction.subtotal)} /> : null}
        {transaction.tax > 0 ? <Row label={`Tax (${taxRate}%):`} value={money(transaction.tax)} /> : null}
        {transaction.discount > 0 ? <Row label="Discount:" value={`-${money(transaction.discount)}`} /> : null}
        {showSubtotal ? <hr className="border-dashed border-black" /> : null}
        <Row label="Total:" value={money(transaction.total)} bold />
      </section>

      {quote ? (
        <p className="my-2 border border-black p-1 text-center">
          Indicative pricing only - not a tax invoice. Prices may change before purchase.
        </p>
      ) : (
        <section className="my-2 grid gap-0.5">
          {splits.length > 0 ? (
            <>
              <p className="font-semibold">Payment Breakdown (MIXED)</p>
              {splits.map((split, index) => (
                <Row key={index} label={`${String(split.method ?? "").toUpperCase()}:`} value={money(split.amount)} />
              ))}
            </>
          ) : (
            <Row label="Payment type:" value={method} />
          )}
          {showPaid ? <Row label="Total paid:" value={money(transaction.amountPaid)} /> : null}
          {transaction.change > 0 ? <Row label="Change:" value={money(transaction.change)} /> : null}
          {isBarcodeShown(profile.show_barcode_on_receipt) ? (
            <div className="mt-2">
              <Barcode value={transaction.id} paperSize={paperSize} />
            </div>
          ) : null}
        </section>
      )}

      <footer className="mt-2 grid gap-0.5 text-center italic">
        {profile.receipt_header ? <p>{`"${profile.receipt_header}"`}</p> : null}
        {footer ? <p>{footer}</p> : null}
      </footer>
      {isOn(profile.hide_powered_by) ? null : (
        <p className="mt-2 text-center text-[10px] text-neutral-600">{`Powered by ${MAKER_WEB_ADDRESS}`}</p>
      )}
    </div>
  );
}
