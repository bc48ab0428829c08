// The test-only page that mounts the kit: every component with a little state around it, and
// <output> elements that show what each one reported, for the browser and desktop tests.
import { BoxIcon, PlusIcon, TrendingUpIcon } from "lucide-react";
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import { toast, Toaster } from "sonner";
import {
  Alert,
  AlertDescription,
  AlertTitle,
  Badge,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  Combobox,
  ConfirmDialog,
  DatePickerInput,
  DateRangePicker,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
  EditableNumberCell,
  EmptyState,
  FilterPill,
  Input,
  Label,
  MetricCard,
  ProductName,
  ProductNameCaseContext,
  Progress,
  ScrollFade,
  ResponsiveModal,
  SearchableInput,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Sheet,
  SheetContent,
  SheetDescription,
  SheetHeader,
  SheetTitle,
  SheetTrigger,
  Skeleton,
  SortableHeaderCell,
  Switch,
  Table,
  TableBody,
  TableCell,
  TableHeader,
  TablePagination,
  TableRow,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  toastTiming,
  TooltipProvider,
  useSortableData,
  type DateRangeValue,
} from "../../frontend/foundation/ui";

function Section({ id, title, children }: { id: string; title: string; children: React.ReactNode }) {
  return (
    <section data-testid={id} className="flex flex-col gap-3 rounded-xl border bg-card p-4">
      <h2 className="text-sm font-semibold">{title}</h2>
      {children}
    </section>
  );
}

function Reported({ id, value }: { id: string; value: unknown }) {
  return (
    <output data-testid={id} className="font-mono text-xs text-muted-foreground">
      {value === undefined ? "" : JSON.stringify(value)}
    </output>
  );
}

const FRUITS = [
  { label: "Apple", value: "apple" },
  { label: "Banana", value: "banana" },
  { label: "Cherry", value: "cherry" },
];

const STOCK_ROWS = [
  { name: "Paracetamol", stock: 12 },
  { name: "amoxicillin", stock: 3 },
  { name: "Zinc", stock: 40 },
];
const STOCK_ACCESSORS = { name: (row: { name: string }) => row.name, stock: (row: { stock: number }) => row.stock };

function Overlays() {
  const [modalOpen, setModalOpen] = useState(false);
  return (
    <Section id="overlays" title="Dialogs, sheets and drawers">
      <div className="flex flex-wrap gap-2">
        <Dialog>
          <DialogTrigger asChild>
            <Button>Open dialog</Button>
          </DialogTrigger>
          <DialogContent>
            <DialogHeader>
              <DialogTitle>Kit dialog</DialogTitle>
              <DialogDescription>A centred dialog.</DialogDescription>
            </DialogHeader>
            <Input aria-label="Dialog field" />
            <DialogFooter>
              <Button variant="outline">Footer action</Button>
            </DialogFooter>
          </DialogContent>
        </Dialog>
        <Sheet>
          <SheetTrigger asChild>
            <Button variant="secondary">Open sheet</Button>
          </SheetTrigger>
          <SheetContent>
            <SheetHeader>
              <SheetTitle>Kit sheet</SheetTitle>
              <SheetDescription>A side panel.</SheetDescription>
            </SheetHeader>
          </SheetContent>
        </Sheet>
        <Button variant="outline" onClick={() => setModalOpen(true)}>
          Open responsive modal
        </Button>
        <ResponsiveModal
          open={modalOpen}
          onOpenChange={setModalOpen}
          title="Responsive modal"
          description="Dialog or drawer by width."
          footer={<Button onClick={() => setModalOpen(false)}>Done</Button>}
        >
          <p className="text-sm">Body of the responsive modal.</p>
        </ResponsiveModal>
      </div>
    </Section>
  );
}

function Pickers() {
  const [fruit, setFruit] = useState("apple");
  const [searchable, setSearchable] = useState("");
  const [committed, setCommitted] = useState<string | undefined>();
  const [combo, setCombo] = useState("");
  const [date, setDate] = useState("");
  const [range, setRange] = useState<DateRangeValue>({});
  return (
    <Section id="pickers" title="Selects, searchable inputs and dates">
      <div className="grid gap-3 sm:grid-cols-2">
        <div className="flex flex-col gap-1">
          <Label>Fruit</Label>
          <Select value={fruit} onValueChange={setFruit}>
            <SelectTrigger aria-label="Fruit" className="w-40">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {FRUITS.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Reported id="select-value" value={fruit} />
        </div>
        <div className="flex flex-col gap-1">
          <Label htmlFor="searchable">Supplier</Label>
          <SearchableInput id="searchable" options={FRUITS} value={searchable} onValueChange={setSearchable} onCommit={setCommitted} />
          <Reported id="searchable-value" value={searchable} />
          <Reported id="searchable-committed" value={committed} />
        </div>
        <div className="flex flex-col gap-1">
          <Label htmlFor="category">Category</Label>
          <Combobox id="category" options={["Syrups", "Tablets", "Creams"]} value={combo} onChange={setCombo} />
          <Reported id="combobox-value" value={combo} />
        </div>
        <div className="flex flex-col gap-1">
          <Label>Expiry date</Label>
          <DatePickerInput value={date} onChange={setDate} aria-label="Expiry date" />
          <Reported id="date-value" value={date} />
        </div>
        <div className="flex flex-col gap-1">
          <Label>Report range</Label>
          <DateRangePicker value={range} onChange={setRange} />
          <Reported id="range-value" value={range} />
        </div>
      </div>
    </Section>
  );
}

function TableSection() {
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(50);
  const [totalItems, setTotalItems] = useState(120);
  const [quantity, setQuantity] = useState(2);
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(STOCK_ROWS, STOCK_ACCESSORS);
  const totalPages = Math.max(1, Math.ceil(totalItems / pageSize));
  return (
    <Section id="table" title="Tables, sorting and pagination">
      <Table>
        <TableHeader>
          <TableRow>
            <SortableHeaderCell label="Name" active={sortKey === "name"} direction={sortDirection} onClick={() => requestSort("name")} />
            <SortableHeaderCell label="Stock" active={sortKey === "stock"} direction={sortDirection} onClick={() => requestSort("stock")} />
            <TableCell>Quantity</TableCell>
          </TableRow>
        </TableHeader>
        <TableBody>
          {sortedRows.map((row) => (
            <TableRow key={row.name}>
              <TableCell>{row.name}</TableCell>
              <TableCell>{row.stock}</TableCell>
              <TableCell>
                {row.name === "Zinc" && <EditableNumberCell aria-label="Quantity" value={quantity} onCommit={setQuantity} />}
              </TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
      <Reported id="quantity-value" value={quantity} />
      <div className="flex gap-2">
        <Button size="sm" variant="outline" onClick={() => setTotalItems(0)}>
          No items
        </Button>
        <Button size="sm" variant="outline" onClick={() => setTotalItems(120)}>
          120 items
        </Button>
      </div>
      <TablePagination
        page={Math.min(page, totalPages)}
        totalPages={totalPages}
        totalItems={totalItems}
        pageSize={pageSize}
        onPageChange={setPage}
        onPageSizeChange={(size) => {
          setPageSize(size);
          setPage(1);
        }}
      />
    </Section>
  );
}

function Confirmation() {
  const [open, setOpen] = useState(false);
  const [outcome, setOutcome] = useState<string | undefined>();
  return (
    <Section id="confirm" title="Confirmation with PIN">
      <Button variant="destructive" className="w-fit" onClick={() => setOpen(true)}>
        Delete product
      </Button>
      <ConfirmDialog
        open={open}
        onOpenChange={setOpen}
        title="Delete this product?"
        description="This cannot be undone."
        confirmLabel="Delete"
        requirePin
        onConfirm={async (pin) => {
          await new Promise((resolve) => setTimeout(resolve, 150));
          if (pin !== "1234") {
            setOutcome(`refused ${pin}`);
            throw new Error("Wrong PIN");
          }
          setOutcome("deleted");
        }}
      />
      <Reported id="confirm-outcome" value={outcome} />
    </Section>
  );
}

function Showcase() {
  const [filter, setFilter] = useState("all");
  const [switchOn, setSwitchOn] = useState(true);
  return (
    <Section id="showcase" title="Buttons, badges, cards">
      <div className="flex flex-wrap gap-2">
        {(["default", "destructive", "outline", "secondary", "ghost", "link"] as const).map((variant) => (
          <Button key={variant} variant={variant} data-testid={`button-${variant}`}>
            {variant}
          </Button>
        ))}
        <Button size="icon" aria-label="Add">
          <PlusIcon className="hover-spin-plus" />
        </Button>
        <Button disabled>Disabled</Button>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Badge>Default</Badge>
        <Badge variant="secondary">Secondary</Badge>
        <Badge variant="destructive">Destructive</Badge>
        <Badge variant="outline">Outline</Badge>
        <Badge data-testid="tint-badge" className="border-transparent bg-primary/10 text-primary">
          Tinted
        </Badge>
        <Switch checked={switchOn} onCheckedChange={setSwitchOn} aria-label="Kit switch" />
        <FilterPill
          label="Stock"
          value={filter}
          onValueChange={setFilter}
          options={[
            { value: "all", label: "All" },
            { value: "low_stock", label: "Low Stock" },
          ]}
        />
      </div>
      <div className="flex items-center gap-6">
        <div className="w-32" data-testid="long-name">
          <ProductName name="paracetamol 500mg caplets extra strength" tooltipSuffix=" (box of 100)" />
        </div>
        <div className="w-32" data-testid="short-name">
          <ProductName name="zinc" />
        </div>
        <div className="w-48" data-testid="capitalised-name">
          <ProductNameCaseContext.Provider value={false}>
            <ProductName name="panadol extra" />
          </ProductNameCaseContext.Provider>
        </div>
      </div>
      <Alert>
        <AlertTitle>Heads up</AlertTitle>
        <AlertDescription>Alerts use the card colours.</AlertDescription>
      </Alert>
      <div className="grid gap-3 sm:grid-cols-3">
        <MetricCard title="Today's sales" value="₦125,000" description="12 sales" icon={TrendingUpIcon} iconColorClass="text-emerald-500" onClick={() => {}} />
        <Card>
          <CardHeader>
            <CardTitle>Card title</CardTitle>
            <CardDescription>Card description</CardDescription>
          </CardHeader>
          <CardContent className="flex flex-col gap-2">
            <Progress label="Stock counted" value={60} />
            <Skeleton className="h-4 w-2/3" />
          </CardContent>
        </Card>
        <EmptyState icon={BoxIcon} title="No products yet" description="Add a product to see it here." action={{ label: "Add product", onClick: () => {} }} />
      </div>
      <Tabs defaultValue="one">
        <TabsList>
          <TabsTrigger value="one">Overview</TabsTrigger>
          <TabsTrigger value="two">Batches</TabsTrigger>
          <TabsTrigger value="three">History</TabsTrigger>
        </TabsList>
        <TabsContent value="one">Overview panel</TabsContent>
        <TabsContent value="two">Batches panel</TabsContent>
        <TabsContent value="three">History panel</TabsContent>
      </Tabs>
    </Section>
  );
}

function Feedback() {
  return (
    <Section id="feedback" title="Scroll fades and toasts">
      <ScrollFade className="h-32 rounded-md border" viewportClassName="p-2">
        {Array.from({ length: 20 }, (_, index) => (
          <p key={index} className="text-sm">
            Line {index + 1}
          </p>
        ))}
      </ScrollFade>
      <div className="flex gap-2">
        <Button variant="outline" onClick={() => toast("Saved", toastTiming(3000))}>
          Show timed toast
        </Button>
        <Button variant="outline" onClick={() => toast("Still working", toastTiming(Infinity))}>
          Show endless toast
        </Button>
      </div>
    </Section>
  );
}

function KitPage() {
  return (
    <TooltipProvider>
      <main className="mx-auto flex max-w-5xl flex-col gap-4 p-4">
        <h1 className="text-2xl font-bold">Kit</h1>
        <Showcase />
        <Overlays />
        <Pickers />
        <TableSection />
        <Confirmation />
        <Feedback />
      </main>
      <Toaster />
    </TooltipProvider>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <KitPage />
  </StrictMode>,
);
