/** The Inventory item's count of stock needing attention: "99+" above 99, nothing at 0, a dot when collapsed. */
export function InventoryBadge({ count, collapsed }: { count: number; collapsed: boolean }) {
  if (count <= 0) return null;
  if (collapsed) return <span data-slot="inventory-badge" aria-label={`${count} stock alerts`} className="absolute top-1 right-1 size-2 rounded-full bg-red-600" />;
  return (
    <span data-slot="inventory-badge" className="ml-auto rounded-full bg-red-700 px-1.5 text-[10px] font-semibold leading-4 text-white">
      {count > 99 ? "99+" : count}
    </span>
  );
}
