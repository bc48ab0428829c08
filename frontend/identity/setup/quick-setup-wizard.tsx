"use client";

/**
 * The first-run dialog that asks an administrator of a fresh, unlinked store for the business type
 * and the store's details. A linked store gets these from the cloud instead.
 */
import { usePathname } from "next/navigation";
import { useEffect, useId, useState } from "react";
import { toast } from "sonner";
import { APP_NAME } from "@/foundation/build/constants";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { errorDescription } from "@/foundation/ui/toast";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { Switch } from "@/foundation/ui/switch";
import { useAutoLockStore } from "../auto-lock";
import { useAuth } from "../session/auth-provider";
import { useStore } from "../store/store-provider";
import { getTotalRecordCount, type StoreProfile } from "../store/store-reads";
import { BUSINESS_TYPES, mayOfferQuickSetup, saveQuickSetup, type QuickSetupAnswers } from "./quick-setup";

const text = (value: unknown) => (typeof value === "string" ? value : "");

function answersFrom(profile: StoreProfile | null): QuickSetupAnswers {
  const type = text(profile?.store_type);
  return {
    storeType: BUSINESS_TYPES.some((option) => option.value === type) ? type : "pharmacy",
    name: text(profile?.name),
    location: text(profile?.location),
    address: text(profile?.address),
    phone: text(profile?.phone),
    showRetailSuggestions: Number(profile?.show_retail_suggestions) === 1,
  };
}

/** Whether the dialog may open: the conditions of `mayOfferQuickSetup`, then an empty catalogue and sales list. */
function useQuickSetupOffer(): boolean {
  const pathname = usePathname();
  const { storeProfile, loading, isInitialized } = useStore();
  const { isAuthenticated, isAdmin, isCloudLinked } = useAuth();
  // Behind the lock screen nobody is at the till yet.
  const locked = useAutoLockStore((state) => state.isLocked);
  const eligible = mayOfferQuickSetup({
    storeLoaded: !loading && storeProfile !== null,
    pathname,
    isInitialized,
    signedIn: isAuthenticated && !locked,
    isAdmin,
    cloudLinked: isCloudLinked,
  });
  const [empty, setEmpty] = useState(false);
  useEffect(() => {
    if (!eligible) return;
    let live = true;
    getTotalRecordCount()
      .then((count) => live && setEmpty(count === 0))
      .catch((error) => console.error("Failed to count the store's records", error));
    return () => {
      live = false;
    };
  }, [eligible]);
  return eligible && empty;
}

export function QuickSetupWizard() {
  const offered = useQuickSetupOffer();
  const [dismissed, setDismissed] = useState(false);
  if (!offered || dismissed) return null;
  return <QuickSetupDialog onClose={() => setDismissed(true)} />;
}

function QuickSetupDialog({ onClose }: { onClose(): void }) {
  const id = useId();
  const { storeProfile, updateStoreProfile } = useStore();
  const [step, setStep] = useState<1 | 2>(1);
  const [answers, setAnswers] = useState(() => answersFrom(storeProfile));
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof QuickSetupAnswers>(field: K, value: QuickSetupAnswers[K]) => setAnswers((current) => ({ ...current, [field]: value }));

  const finish = async () => {
    const name = answers.name.trim();
    if (!name) {
      toast.error("Please enter a store name");
      return;
    }
    setSaving(true);
    try {
      await saveQuickSetup({ ...answers, name, location: answers.location.trim(), address: answers.address.trim(), phone: answers.phone.trim() }, updateStoreProfile);
      toast.success(`Welcome to ${APP_NAME}! Setup complete.`);
      onClose();
    } catch (error) {
      console.error("Quick setup failed", error);
      toast.error("Couldn't save your store details. Please try again.", { description: errorDescription(error) });
    } finally {
      setSaving(false);
    }
  };

  const field = (key: "name" | "location" | "phone" | "address", label: string, type = "text") => (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={`${id}-${key}`}>{label}</Label>
      <Input id={`${id}-${key}`} type={type} value={answers[key]} onChange={(event) => set(key, event.target.value)} />
    </div>
  );

  return (
    <Dialog open onOpenChange={(open) => !open && !saving && onClose()}>
      <DialogContent className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>{`Welcome to ${APP_NAME}`}</DialogTitle>
          <DialogDescription>Let&apos;s customize the platform for your business.</DialogDescription>
        </DialogHeader>
        <div className="flex justify-center gap-2" aria-label={`Step ${step} of 2`} role="img">
          {[1, 2].map((dot) => (
            <span key={dot} className={cn("size-2 rounded-full", dot === step ? "bg-primary" : "bg-muted-foreground/30")} />
          ))}
        </div>
        {step === 1 ? (
          <fieldset className="flex flex-col gap-3">
            <legend className="mb-2 font-medium">Choose your business type</legend>
            <div role="radiogroup" aria-label="Business type" className="grid grid-cols-2 gap-3">
              {BUSINESS_TYPES.map((option) => (
                <button
                  key={option.value}
                  type="button"
                  role="radio"
                  aria-checked={answers.storeType === option.value}
                  onClick={() => set("storeType", option.value)}
                  className={cn(
                    "rounded-lg border p-4 text-left font-medium hover:bg-muted",
                    answers.storeType === option.value && "border-primary ring-2 ring-primary/40",
                  )}
                >
                  {option.label}
                </button>
              ))}
            </div>
          </fieldset>
        ) : (
          <div className="flex flex-col gap-3">
            {field("name", "Store Name")}
            {field("location", "City / State")}
            {field("phone", "Contact Phone", "tel")}
            {field("address", "Physical Address")}
            {answers.storeType === "pharmacy" && (
              <div className="flex items-center justify-between gap-4 rounded-lg border p-3">
                <div>
                  <Label htmlFor={`${id}-retail`}>Include Retail Suggestions</Label>
                  <p id={`${id}-retail-hint`} className="text-sm text-muted-foreground">
                    Show retail items (e.g. provisions, cosmetics) alongside product suggestions
                  </p>
                </div>
                <Switch
                  id={`${id}-retail`}
                  aria-describedby={`${id}-retail-hint`}
                  checked={answers.showRetailSuggestions}
                  onCheckedChange={(checked) => set("showRetailSuggestions", checked)}
                />
              </div>
            )}
          </div>
        )}
        <DialogFooter>
          {step === 2 && (
            <Button variant="outline" disabled={saving} onClick={() => setStep(1)}>
              Back
            </Button>
          )}
          {step === 1 ? (
            <Button onClick={() => setStep(2)}>Next</Button>
          ) : (
            <Button disabled={saving} onClick={() => void finish()}>
              Finish Setup
            </Button>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
