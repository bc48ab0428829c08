// The storefront's online-payment account: the banks of a country, checking an account number
// and connecting it. A connected account shows on the store's record (`paystack_*` columns), which
// the tills receive with their next pull. Bank lists, names and verification are the stand-in's own
// fixed data: enough to walk each path the screen has (a list or none, a name found, none found, a
// country whose accounts cannot be checked).
import type { StoreRow } from "../accounts";
import { findStore } from "../accounts";
import { refuse, textField, type Route, type RouteContext } from "../routing";

const MANAGING_ROLES = new Set(["store_owner", "admin", "super_admin"]);

interface Bank {
  code: string;
  name: string;
}

/** Countries the stand-in knows; `verifiable` ones check account numbers automatically. */
const COUNTRIES: Record<string, { banks: Bank[]; verifiable: boolean }> = {
  nigeria: {
    verifiable: true,
    banks: [
      { code: "044", name: "Access Bank" },
      { code: "058", name: "Guaranty Trust Bank" },
      { code: "057", name: "Zenith Bank" },
    ],
  },
  ghana: {
    verifiable: true,
    banks: [
      { code: "GH280100", name: "Ghana Commercial Bank" },
      { code: "GH230100", name: "Stanbic Bank Ghana" },
    ],
  },
  kenya: { verifiable: false, banks: [{ code: "KE01", name: "Kenya Commercial Bank" }] },
  "south africa": { verifiable: false, banks: [{ code: "ZA632005", name: "ABSA Bank" }] },
  rwanda: { verifiable: false, banks: [] },
  "cote d'ivoire": { verifiable: false, banks: [] },
};

/** Account numbers the stand-in's banks know, by bank code. */
const KNOWN_ACCOUNTS: Record<string, Record<string, string>> = {
  "058": { "0123456789": "ADA OBI STORES LTD" },
  "057": { "1234567890": "LAGOS MAIN PHARMACY" },
  GH280100: { "1020304050": "ACCRA CORNER SHOP" },
};

function managedStore(ctx: RouteContext): StoreRow {
  if (!MANAGING_ROLES.has(ctx.caller.user.role)) throw refuse(403, "You are not allowed to manage this store's payments.");
  const store = findStore(ctx.db, ctx.caller.user.account_id, ctx.params.id);
  if (!store) throw refuse(404, "Store not found.");
  return store;
}

function countryOf(value: string | null) {
  const key = (value ?? "").toLowerCase();
  const country = COUNTRIES[key];
  if (!country) throw refuse(422, "This country is not supported for online payments.");
  return { key, ...country };
}

interface AccountRequest {
  accountNumber: string;
  bankCode: string;
  country: ReturnType<typeof countryOf>;
}

function accountRequest(ctx: RouteContext): AccountRequest {
  const accountNumber = textField(ctx.body, "account_number");
  const bankCode = textField(ctx.body, "bank_code");
  if (!accountNumber) throw refuse(422, "The account number is required.");
  if (!bankCode) throw refuse(422, "The bank is required.");
  return { accountNumber, bankCode, country: countryOf(textField(ctx.body, "country")) };
}

const accountName = ({ bankCode, accountNumber }: AccountRequest): string | null => KNOWN_ACCOUNTS[bankCode]?.[accountNumber] ?? null;

export const paymentAccountRoutes: Route[] = [
  {
    method: "GET",
    path: "/stores/:id/payment-banks",
    auth: true,
    handler: (ctx) => {
      managedStore(ctx);
      return { banks: countryOf(ctx.query.get("country")).banks };
    },
  },
  {
    method: "POST",
    path: "/stores/:id/payment-account/resolve",
    auth: true,
    handler: (ctx) => {
      managedStore(ctx);
      const request = accountRequest(ctx);
      return { account_name: request.country.verifiable ? accountName(request) : null, verifiable: request.country.verifiable };
    },
  },
  {
    method: "POST",
    path: "/stores/:id/payment-account",
    auth: true,
    handler: (ctx) => {
      const store = managedStore(ctx);
      if (store.paystack_subaccount_code) throw refuse(409, "This store already has a payment account. Contact support to change it.");
      const request = accountRequest(ctx);
      if (request.country.verifiable && !accountName(request)) throw refuse(422, "We couldn't verify this bank account.");
      if (!request.country.verifiable && ctx.body.confirmed_unverifiable !== true) {
        throw refuse(422, "Please confirm that you have double-checked these details.");
      }
      const code = `ACCT_${store.id.replace(/[^A-Za-z0-9]/g, "").slice(0, 12)}`;
      ctx.db
        .prepare(
          `UPDATE stores SET paystack_subaccount_code = ?, paystack_subaccount_country = ?, paystack_bank_code = ?,
             paystack_account_number_last4 = ?, updated_at = ? WHERE id = ?`,
        )
        .run(code, request.country.key, request.bankCode, request.accountNumber.slice(-4), ctx.clock.iso(), store.id);
      return { success: true, message: "Payment account connected." };
    },
  },
];
