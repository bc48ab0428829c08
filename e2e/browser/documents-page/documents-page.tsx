// A page of the till's sale records, bundled only for the browser tests until the checkout screen
// hosts them: the frame's services (database, session, store) and a PIN sign-in, then the reprint
// of a stored sale (read and laid out as the sale details do it), the quote preview of a one-line
// cart, and the Recent Sales tab. The test seeds the database through `window.documentsPage` and
// starts a reprint with `window.documentsPage.reprint`.
import { useEffect, useState } from "react";
import { execute, query } from "../../../frontend/data/db";
import { Button } from "../../../frontend/foundation/ui";
import { hashPin } from "../../../frontend/identity";
import { buildNewCartItem } from "../../../frontend/pos/cart-lines";
import { QuotePreviewDialog } from "../../../frontend/pos/receipt-dialogs";
import { buildReceiptTransaction, saleToReceiptTransaction } from "../../../frontend/pos/receipt-transaction";
import type { ReceiptDocumentType } from "../../../frontend/pos/receipt-view";
import { RecentSalesTab } from "../../../frontend/pos/recent-sales-tab";
import { getSaleById, getTransactionDetails } from "../../../frontend/pos/sale-reads";
import { usePrintReceipt } from "../../../frontend/pos/use-print-receipt";
import { mountSignedIn } from "../../lib/pin-sign-in";

declare global {
  interface Window {
    documentsPage: {
      execute: typeof execute;
      query: typeof query;
      hashPin: typeof hashPin;
      reprint?: (saleId: string, documentType: ReceiptDocumentType) => Promise<void>;
    };
  }
}
window.documentsPage = { execute, query, hashPin };

function Documents() {
  const { print, portal } = usePrintReceipt();
  const [quoting, setQuoting] = useState(false);
  useEffect(() => {
    window.documentsPage.reprint = async (saleId, documentType) => {
      const sale = await getSaleById(saleId);
      if (!sale) throw new Error(`no sale ${saleId}`);
      const details = await getTransactionDetails(saleId);
      await print(saleToReceiptTransaction(sale, [...details.items, ...details.services]), documentType);
    };
  }, [print]);
  const cart = [buildNewCartItem({ id: "p-zinc", name: "zinc tablets", unit_price: 450, cost_price: 100, stock: 10 }, { quantity: 2 })];
  return (
    <main data-testid="signed-in" className="p-4">
      <Button type="button" onClick={() => setQuoting(true)}>
        Preview
      </Button>
      <QuotePreviewDialog
        open={quoting}
        onClose={() => setQuoting(false)}
        buildQuote={() => buildReceiptTransaction(cart, 900, 0, 0, 900, { first_name: "Ada", last_name: "Obi", phone: "0803" }, "Bola")}
      />
      {portal}
      <RecentSalesTab />
    </main>
  );
}

mountSignedIn(Documents);
