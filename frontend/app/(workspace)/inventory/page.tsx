import { StockBatchManagement } from "@/catalog/workspace/stock-batch-management";

export default function InventoryPage() {
  return <StockBatchManagement />;
}
