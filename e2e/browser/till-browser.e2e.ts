import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTillPage, openTill, tapProduct, type SeedProduct } from "./till-page/till-session";

const PRODUCTS: SeedProduct[] = [
  { id: "p-para", name: "paracetamol 500mg", price: 300, category: "Antipyretics" },
  { id: "p-arte", name: "artemether", price: 1500, category: "Antimalarials" },
  { id: "p-amox", name: "amoxicillin", price: 900, category: "Antibiotics" },
  { id: "p-bcom", name: "b complex", price: 200, category: "Vitamins", stock: 0 },
  { id: "p-cipr", name: "ciprofloxacin", price: 700, category: "Antityphoids" },
  { id: "p-dicl", name: "diclofenac", price: 400, category: "Analgesics" },
  { id: "p-omep", name: "omeprazole", price: 600, category: "Antacids" },
  { id: "p-zinc", name: "zinc plus", price: 250, category: "Vitamins & Supplements" },
];

/** Enough products for the grid to fill several screens. */
const MANY: SeedProduct[] = Array.from({ length: 60 }, (_, i) => ({ id: `p-${i}`, name: `item ${String(i).padStart(2, "0")}`, price: 100 + i }));

const search = (page: Page, text: string) => page.getByLabel("Search products").fill(text);

describe("the till's product browser in the browser", () => {
  const served = useServedBrowser(bundleTillPage);

  it("suggests what goes with the cart, dims what is out of stock, and shows the suggestions notice for a near miss", async () => {
    const page = await openTill(served, { products: PRODUCTS });
    await page.getByText("Add items to cart to see smart suggestions").waitFor();
    const outOfStock = page.locator("[data-product-id=p-bcom]").first();
    expect(await outOfStock.getAttribute("aria-disabled")).toBe("true");
    expect(await outOfStock.getAttribute("disabled")).toBeNull();
    await expect.poll(() => outOfStock.textContent()).toContain("Out of stock");

    await tapProduct(page, "p-para");
    const strip = page.getByRole("region", { name: "Goes well with cart" });
    await expect.poll(() => strip.locator("[data-product-id]").evaluateAll((tiles) => tiles.map((t) => t.getAttribute("data-product-id")))).toEqual([
      "p-arte",
      "p-cipr",
      "p-dicl",
      "p-zinc",
    ]);
    expect(await strip.getByText("Suggested").count()).toBe(4);
    await expectNoSeriousA11yViolationsInBothModes(page, "product browser with suggestions");

    await search(page, "diclofenak");
    await page.getByText("Did you mean?").waitFor();
    await page.getByText("No exact matches found. Showing closest names.").waitFor();
    expect(await page.getByRole("region", { name: "Search results" }).locator("[data-product-id]").count()).toBeGreaterThan(0);
  });

  it("offers a request for what it cannot find, worded by the store type", async () => {
    const page = await openTill(served, { products: PRODUCTS });
    await search(page, "zzzz");
    await page.getByText("No product found").waitFor();
    await page.getByText("Try a different search term or add product to stock batch.").waitFor();
    await page.getByRole("button", { name: "Request Product" }).click();
    const dialog = page.getByRole("dialog", { name: "Log Missing Product" });
    await expect.poll(() => dialog.getByLabel("Product Name *").inputValue()).toBe("zzzz");

    // A grocery that hides stock levels: its own word, and no stock chips.
    const grocery = await openTill(served, { products: PRODUCTS, storeColumns: { store_type: "grocery", display_stock_levels: 0 } });
    await search(grocery, "zzzz");
    await grocery.getByText("No item found").waitFor();
    await grocery.getByText("Try a different search term or add item to stock batch.").waitFor();
    await search(grocery, "");
    const tile = grocery.locator("[data-product-id=p-bcom]").first();
    await tile.waitFor();
    expect(await tile.textContent()).not.toContain("Out of stock");
    expect(await tile.getAttribute("aria-disabled")).toBe("true");
  });

  it.each([
    { width: 1280, columns: "4" },
    { width: 1000, columns: "3" },
    { width: 600, columns: "2" },
  ])("lays the grid out in $columns columns at $width px and builds only the rows near the view", async ({ width, columns }) => {
    const page = await openTill(served, { products: MANY, viewport: { width, height: 800 } });
    const grid = page.locator("[data-slot=product-grid]").first();
    await expect.poll(() => grid.getAttribute("data-columns")).toBe(columns);
    const built = await grid.locator("[data-product-id]").count();
    expect(built).toBeGreaterThan(0);
    expect(built).toBeLessThan(MANY.length);
  });

  it("brings a scanned product's row into view", async () => {
    const products = MANY.map((p) => (p.id === "p-59" ? { ...p, barcode: "LAST-ITEM" } : p));
    const page = await openTill(served, { products, viewport: { width: 1280, height: 800 } });
    const grid = page.getByRole("region", { name: "All products grid" });
    await grid.locator("[data-product-id=p-0]").waitFor();
    expect(await grid.locator("[data-product-id=p-59]").count()).toBe(0);
    await page.getByLabel("Search products").fill("last-item");
    await page.getByLabel("Search products").press("Enter");
    await page.getByText("Scanned: ITEM 59").waitFor();
    expect(await page.getByLabel("Search products").inputValue()).toBe("");
    await expect.poll(() => grid.locator("[data-product-id=p-59]").isVisible()).toBe(true);
  });
});

describe("the till's services panel in the browser", () => {
  const served = useServedBrowser(bundleTillPage);

  it.each([
    { role: "specialist", text: "Configure walk-in spa, styling, clinic, or repair services in the Inventory catalog to sell them here.", action: 1 },
    { role: "sales_staff", text: "No services configured for this store yet. Contact a store manager to configure services.", action: 0 },
  ])("tells $role what to do while the store has no services", async ({ role, text, action }) => {
    const page = await openTill(served, { products: PRODUCTS, role });
    await page.getByRole("button", { name: "Services" }).click();
    await page.getByText("No services configured", { exact: true }).waitFor();
    await page.getByText(text).waitFor();
    expect(await page.getByRole("link", { name: "Manage Services in Inventory" }).count()).toBe(action);
  });

  it("filters by chip and search, clears the filters, and taps a service into the cart", async () => {
    const page = await openTill(served, {
      products: PRODUCTS,
      services: [
        { id: "s-1", name: "Blood pressure check", price: 500, category: "Clinic", code: "BP-1" },
        { id: "s-2", name: "Ear piercing", price: 2000, category: " Beauty " },
      ],
    });
    await page.getByRole("button", { name: "Services" }).click();
    const chips = page.getByRole("group", { name: "Service categories" }).getByRole("button");
    expect(await chips.allTextContents()).toEqual(["All", "Beauty", "Clinic"]);
    await page.getByText("Clinic • BP-1").waitFor();
    // Off the tab button just pressed, whose hover shade is not what is checked here.
    await page.mouse.move(0, 0);
    await expectNoSeriousA11yViolationsInBothModes(page, "services panel");
    await chips.filter({ hasText: "Beauty" }).click();
    await search(page, "blood");
    await page.getByText("No services found").waitFor();
    await page.getByRole("button", { name: "Clear filters" }).click();
    await page.locator("[data-slot=service-tile]").filter({ hasText: "Ear piercing" }).click();
    await page.getByTestId("cart-lines").getByText("Ear piercing × 1").waitFor();
  });
});
