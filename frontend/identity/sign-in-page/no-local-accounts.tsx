import Link from "next/link";
import { Button } from "@/foundation/ui/button";

/** What an empty device offers instead of the sign-in form. */
export function NoLocalAccounts() {
  return (
    <div className="flex flex-col gap-4 text-center">
      <h1 className="font-heading text-2xl font-semibold">No Local Accounts Found</h1>
      <p className="text-muted-foreground">
        This device hasn&apos;t been set up yet. Would you like to create a new store or restore from a backup?
      </p>
      <Button asChild size="lg">
        <Link href="/login?tab=setup&step=cloud">Restore from Cloud</Link>
      </Button>
      <Button asChild size="lg" variant="outline">
        <Link href="/login?tab=setup">Setup New Store</Link>
      </Button>
      <p className="text-sm text-muted-foreground">
        Have a local backup file?{" "}
        <Link href="/login?tab=setup&step=backup" className="font-medium text-foreground underline underline-offset-4">
          Restore Now
        </Link>
      </p>
    </div>
  );
}
