// A page around a customer's credit account, bundled only for the browser tests, until the
// customers page hosts it: the frame's services (database, session, store), a PIN sign-in form,
// the first customer's balance and open sales, and the Record Payment dialog writing through
// `recordCustomerPayment`; with `?screen=loyalty` the loyalty tab instead. The test seeds the database through `window.customersPage`.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { getAllCustomers, recordCustomerPayment } from "../../../frontend/customers";
import { LoyaltyTab } from "../../../frontend/customers/loyalty-tab";
import { RecordPaymentModal } from "../../../frontend/customers/record-payment-modal";
import { execute, query } from "../../../frontend/data/db";
import { Button } from "../../../frontend/foundation/ui";
import { hashPin, useAuth } from "../../../frontend/identity";
import { PinSignIn, mountWithSession } from "../../lib/pin-sign-in";

declare global {
  interface Window {
    customersPage: { execute: typeof execute; query: typeof query; hashPin: typeof hashPin };
  }
}
window.customersPage = { execute, query, hashPin };

function Account() {
  const customers = useQuery({ queryKey: ["test-customers"], meta: { tables: ["customers"] }, queryFn: getAllCustomers });
  const [open, setOpen] = useState(false);
  const customer = customers.data?.[0];
  if (!customer) return <p>No customers</p>;
  const name = `${customer.first_name} ${customer.last_name ?? ""}`.trim();
  return (
    <main className="grid max-w-md gap-3 p-4" data-testid="signed-in">
      <h1 className="text-lg font-semibold">{name}</h1>
      <p data-testid="balance">{customer.outstanding_balance}</p>
      <Button onClick={() => setOpen(true)}>Record Payment</Button>
      <RecordPaymentModal
        open={open}
        onClose={() => setOpen(false)}
        customer={{ id: customer.id, name, outstanding_balance: customer.outstanding_balance }}
        onSubmit={async (amount, method, notes) => {
          try {
            await recordCustomerPayment(customer.id, amount, method, notes);
            toast.success("Payment recorded successfully");
            setOpen(false);
          } catch (error) {
            toast.error(error instanceof Error ? error.message : String(error));
          }
        }}
      />
    </main>
  );
}

function Screen() {
  const { user, isHydrated } = useAuth();
  if (!isHydrated) return null;
  if (!user) return <PinSignIn />;
  if (new URLSearchParams(window.location.search).get("screen") !== "loyalty") return <Account />;
  return (
    <main className="p-4" data-testid="signed-in">
      <LoyaltyTab />
    </main>
  );
}

mountWithSession(Screen);
