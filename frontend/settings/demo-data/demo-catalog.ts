/**
 * The demonstration dataset of a small pharmacy: its catalogue with costs, batch codes and expiry
 * offsets, its supplier, customers, sales and expenses. Names, prices and numbers are made up.
 */

export interface DemoProduct {
  name: string;
  generic_name: string;
  category: string;
  manufacturer: string;
  nafdac_number: string;
  dosage_form: string;
  strength: string;
  selling_price: number;
  cost_price: number;
  reorder_level: number;
  base_unit: string;
  bulk_unit: string;
  units_per_bulk: number;
  requires_prescription: 0 | 1;
  /** Four letters that start the lot number of its first delivery. */
  batch_code: string;
  /** Days from today to the first delivery's expiry; negative is already expired. */
  expiry_offset_days: number;
  /** Bulk units on the first order, 1 to 4. */
  initial_bulk: number;
}

export const DEMO_PRODUCTS: readonly DemoProduct[] = [
  { name: "Paracetamol 500mg", generic_name: "Paracetamol", category: "Analgesics", manufacturer: "Emzor", nafdac_number: "A4-0101", dosage_form: "Tablet", strength: "500mg", selling_price: 50, cost_price: 30, reorder_level: 50, base_unit: "Tablet", bulk_unit: "Pack", units_per_bulk: 100, requires_prescription: 0, batch_code: "PARA", expiry_offset_days: 540, initial_bulk: 4 },
  { name: "Ibuprofen 400mg", generic_name: "Ibuprofen", category: "Analgesics", manufacturer: "Fidson", nafdac_number: "A4-0102", dosage_form: "Tablet", strength: "400mg", selling_price: 80, cost_price: 50, reorder_level: 40, base_unit: "Tablet", bulk_unit: "Pack", units_per_bulk: 50, requires_prescription: 0, batch_code: "IBUP", expiry_offset_days: 420, initial_bulk: 3 },
  { name: "Amoxicillin 500mg", generic_name: "Amoxicillin", category: "Antibiotics", manufacturer: "Beecham", nafdac_number: "A4-0201", dosage_form: "Capsule", strength: "500mg", selling_price: 150, cost_price: 95, reorder_level: 30, base_unit: "Capsule", bulk_unit: "Box", units_per_bulk: 20, requires_prescription: 1, batch_code: "AMOX", expiry_offset_days: 300, initial_bulk: 4 },
  { name: "Ciprofloxacin 500mg", generic_name: "Ciprofloxacin", category: "Antibiotics", manufacturer: "Swipha", nafdac_number: "A4-0202", dosage_form: "Tablet", strength: "500mg", selling_price: 200, cost_price: 130, reorder_level: 20, base_unit: "Tablet", bulk_unit: "Box", units_per_bulk: 10, requires_prescription: 1, batch_code: "CIPR", expiry_offset_days: -10, initial_bulk: 2 },
  { name: "Artemether-Lumefantrine 80/480", generic_name: "Artemether + Lumefantrine", category: "Antimalarials", manufacturer: "Greenlife", nafdac_number: "A4-0301", dosage_form: "Tablet", strength: "80/480mg", selling_price: 1800, cost_price: 1200, reorder_level: 10, base_unit: "Pack", bulk_unit: "Carton", units_per_bulk: 10, requires_prescription: 0, batch_code: "ARTE", expiry_offset_days: 18, initial_bulk: 3 },
  { name: "Metformin 500mg", generic_name: "Metformin", category: "Antidiabetics", manufacturer: "Juhel", nafdac_number: "A4-0401", dosage_form: "Tablet", strength: "500mg", selling_price: 60, cost_price: 35, reorder_level: 60, base_unit: "Tablet", bulk_unit: "Pack", units_per_bulk: 100, requires_prescription: 1, batch_code: "METF", expiry_offset_days: 640, initial_bulk: 2 },
  { name: "Amlodipine 5mg", generic_name: "Amlodipine", category: "Cardiovascular", manufacturer: "May & Baker", nafdac_number: "A4-0501", dosage_form: "Tablet", strength: "5mg", selling_price: 70, cost_price: 40, reorder_level: 30, base_unit: "Tablet", bulk_unit: "Pack", units_per_bulk: 30, requires_prescription: 1, batch_code: "AMLO", expiry_offset_days: 720, initial_bulk: 3 },
  { name: "Vitamin C 1000mg", generic_name: "Ascorbic Acid", category: "Vitamins & Supplements", manufacturer: "Nature's Field", nafdac_number: "A4-0601", dosage_form: "Tablet", strength: "1000mg", selling_price: 40, cost_price: 22, reorder_level: 50, base_unit: "Tablet", bulk_unit: "Tube", units_per_bulk: 20, requires_prescription: 0, batch_code: "VITC", expiry_offset_days: 900, initial_bulk: 4 },
  { name: "Multivitamin Syrup", generic_name: "Multivitamin", category: "Vitamins & Supplements", manufacturer: "Fidson", nafdac_number: "A4-0602", dosage_form: "Syrup", strength: "200ml", selling_price: 1500, cost_price: 950, reorder_level: 10, base_unit: "Bottle", bulk_unit: "Carton", units_per_bulk: 12, requires_prescription: 0, batch_code: "MULT", expiry_offset_days: 365, initial_bulk: 1 },
  { name: "Oral Rehydration Salts", generic_name: "ORS", category: "Gastrointestinal", manufacturer: "Emzor", nafdac_number: "A4-0701", dosage_form: "Powder", strength: "20.5g", selling_price: 200, cost_price: 120, reorder_level: 20, base_unit: "Sachet", bulk_unit: "Box", units_per_bulk: 25, requires_prescription: 0, batch_code: "ORSS", expiry_offset_days: 480, initial_bulk: 2 },
  { name: "Omeprazole 20mg", generic_name: "Omeprazole", category: "Gastrointestinal", manufacturer: "Swipha", nafdac_number: "A4-0702", dosage_form: "Capsule", strength: "20mg", selling_price: 100, cost_price: 60, reorder_level: 30, base_unit: "Capsule", bulk_unit: "Box", units_per_bulk: 14, requires_prescription: 0, batch_code: "OMEP", expiry_offset_days: 45, initial_bulk: 4 },
  { name: "Cetirizine 10mg", generic_name: "Cetirizine", category: "Antihistamines", manufacturer: "Juhel", nafdac_number: "A4-0801", dosage_form: "Tablet", strength: "10mg", selling_price: 50, cost_price: 28, reorder_level: 30, base_unit: "Tablet", bulk_unit: "Pack", units_per_bulk: 10, requires_prescription: 0, batch_code: "CETI", expiry_offset_days: 260, initial_bulk: 3 },
  { name: "Hydrocortisone Cream 1%", generic_name: "Hydrocortisone", category: "Dermatologicals", manufacturer: "Drugfield", nafdac_number: "A4-0901", dosage_form: "Cream", strength: "1%", selling_price: 900, cost_price: 560, reorder_level: 10, base_unit: "Tube", bulk_unit: "Box", units_per_bulk: 12, requires_prescription: 0, batch_code: "HYDR", expiry_offset_days: 200, initial_bulk: 1 },
  { name: "Salbutamol Inhaler", generic_name: "Salbutamol", category: "Respiratory", manufacturer: "Glaxo", nafdac_number: "A4-1001", dosage_form: "Inhaler", strength: "100mcg", selling_price: 2500, cost_price: 1700, reorder_level: 5, base_unit: "Inhaler", bulk_unit: "Box", units_per_bulk: 6, requires_prescription: 1, batch_code: "SALB", expiry_offset_days: 90, initial_bulk: 2 },
];

export const DEMO_SUPPLIER = {
  name: "MedPlus Distributors Ltd",
  contact_person: "Chinedu Okafor",
  email: "orders@medplus-distributors.example",
  phone: "+234 801 234 5678",
  address: "12 Industrial Avenue, Ikeja, Lagos",
  tax_id: "TIN-04512398",
  payment_terms: 30,
};

export interface DemoCustomer {
  first_name: string;
  last_name: string;
  phone: string;
  email: string;
  loyalty_points: number;
  outstanding_balance: number;
}

export const DEMO_CUSTOMERS: readonly DemoCustomer[] = [
  { first_name: "Amaka", last_name: "Eze", phone: "+234 802 111 2233", email: "amaka.eze@example.com", loyalty_points: 120, outstanding_balance: 0 },
  { first_name: "Tunde", last_name: "Bakare", phone: "+234 803 444 5566", email: "tunde.bakare@example.com", loyalty_points: 45, outstanding_balance: 3500 },
  { first_name: "Fatima", last_name: "Bello", phone: "+234 805 777 8899", email: "fatima.bello@example.com", loyalty_points: 310, outstanding_balance: 0 },
  { first_name: "Grace", last_name: "Adeyemi", phone: "+234 806 222 3344", email: "grace.adeyemi@example.com", loyalty_points: 0, outstanding_balance: 0 },
];

export type DemoPaymentMethod = "cash" | "card" | "transfer" | "credit" | "mixed";

export interface DemoSale {
  days_ago: number;
  /** Index into DEMO_PRODUCTS and the quantity in base units. */
  lines: readonly [product: number, quantity: number][];
  tax_rate: 0 | 10;
  method: DemoPaymentMethod;
  /** Index into DEMO_CUSTOMERS, or null for a walk-in. */
  customer: number | null;
  /** Returned in full after it is made. */
  returned?: true;
}

export const DEMO_SALES: readonly DemoSale[] = [
  { days_ago: 12, lines: [[0, 20], [7, 10]], tax_rate: 0, method: "cash", customer: null },
  { days_ago: 11, lines: [[2, 14]], tax_rate: 10, method: "card", customer: 0 },
  { days_ago: 10, lines: [[4, 2], [9, 4]], tax_rate: 0, method: "transfer", customer: 2 },
  { days_ago: 9, lines: [[5, 60], [6, 30]], tax_rate: 10, method: "credit", customer: 1 },
  { days_ago: 8, lines: [[11, 10]], tax_rate: 0, method: "cash", customer: null, returned: true },
  { days_ago: 7, lines: [[8, 1], [0, 10]], tax_rate: 0, method: "mixed", customer: 3 },
  { days_ago: 6, lines: [[13, 1]], tax_rate: 10, method: "card", customer: 0 },
  { days_ago: 5, lines: [[1, 20], [10, 14]], tax_rate: 0, method: "cash", customer: null },
  { days_ago: 4, lines: [[12, 2]], tax_rate: 0, method: "transfer", customer: 2 },
  { days_ago: 3, lines: [[4, 1], [7, 20]], tax_rate: 10, method: "mixed", customer: null },
  { days_ago: 1, lines: [[9, 5]], tax_rate: 0, method: "cash", customer: 3 },
  { days_ago: 0, lines: [[0, 30], [11, 10]], tax_rate: 10, method: "card", customer: null },
];

export interface DemoExpense {
  category: string;
  description: string;
  amount: number;
  days_ago: number;
  payment_method: string;
  covers_months: number | null;
}

export const DEMO_EXPENSES: readonly DemoExpense[] = [
  { category: "Rent", description: "Shop rent for the year", amount: 1_800_000, days_ago: 12, payment_method: "Bank Transfer", covers_months: 12 },
  { category: "Insurance", description: "Premises and stock insurance for the year", amount: 240_000, days_ago: 11, payment_method: "Bank Transfer", covers_months: 12 },
  { category: "Salaries", description: "Pharmacist salary", amount: 250_000, days_ago: 2, payment_method: "Bank Transfer", covers_months: null },
  { category: "Salaries", description: "Pharmacy technician salary", amount: 120_000, days_ago: 2, payment_method: "Bank Transfer", covers_months: null },
  { category: "Salaries", description: "Cashier salary", amount: 80_000, days_ago: 2, payment_method: "Bank Transfer", covers_months: null },
  { category: "Utilities", description: "Electricity and diesel", amount: 45_000, days_ago: 6, payment_method: "Cash", covers_months: null },
  { category: "Maintenance", description: "Air conditioner servicing", amount: 15_000, days_ago: 9, payment_method: "Cash", covers_months: null },
  { category: "Marketing", description: "Flyers and radio jingle", amount: 30_000, days_ago: 4, payment_method: "Bank Transfer", covers_months: null },
];
