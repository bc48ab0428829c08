"use client";

/** The Business Info tab: the vertical, the contact specialist and the business's identity. */
import { format } from "date-fns";
import { CheckIcon, CopyIcon, PencilIcon, UploadIcon, XIcon } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { toast } from "sonner";
import { STOREFRONT_BASE_URL } from "@/foundation/build/constants";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { EditableSettingsCard, SettingSwitch, SettingTextField, SettingValue, SettingsCard, enabledText } from "../settings-card";
import { STORE_VERTICALS, slugLockedUntil } from "../store-settings";
import type { SettingsValue } from "../use-settings";
import { ContactSpecialistCard } from "./contact-specialist-card";

const COPIED_TICK_MS = 2000;

function VerticalCard({ storeType, handleSwitchVertical }: SettingsValue) {
  return (
    <SettingsCard title="Business Vertical" description="Switching modes changes the terminology and active modules.">
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
        {STORE_VERTICALS.map(({ type, label }) => (
          <button
            key={type}
            type="button"
            aria-pressed={storeType === type}
            onClick={() => storeType !== type && void handleSwitchVertical(type)}
            className={cn("rounded-lg border p-3 text-sm font-medium hover:bg-accent", storeType === type && "border-primary bg-primary/10 text-primary ring-2 ring-primary")}
          >
            {label}
          </button>
        ))}
      </div>
    </SettingsCard>
  );
}

/** The storefront's address with a copy button, as read-only text. */
function StorefrontLink({ slug }: { slug: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), COPIED_TICK_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);
  if (!slug) return <SettingValue label="Store URL Slug" value="" />;
  const address = `${STOREFRONT_BASE_URL}/${slug}`;
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(`https://${address}`);
      setCopied(true);
      toast.success("Store link copied!");
    } catch {
      toast.error("Could not copy the store link");
    }
  };
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs font-medium text-muted-foreground">Store URL Slug</dt>
      <dd className="flex items-center gap-2">
        <span data-slot="storefront-address" className="text-sm break-all">
          {address}
        </span>
        <Button type="button" variant="ghost" size="icon" onClick={copy} aria-label={copied ? "Store link copied" : "Copy store link"}>
          {copied ? <CheckIcon aria-hidden="true" /> : <CopyIcon aria-hidden="true" />}
        </Button>
      </dd>
    </div>
  );
}

/** The slug while editing: the address and its pencil, which opens the input unless the address is locked. */
function SlugField({ localStoreSlug, setLocalStoreSlug, storeProfile }: SettingsValue) {
  const [open, setOpen] = useState(false);
  const openInput = () => {
    const lockedUntil = slugLockedUntil(storeProfile?.store_slug_changed_at, new Date());
    if (lockedUntil) {
      toast.error(
        `You can change your storefront URL once every 6 months. You'll be able to change it again on ${format(lockedUntil, "d MMM yyyy")} — contact support if you need it sooner.`,
      );
      return;
    }
    setOpen(true);
  };
  if (open) return <SettingTextField id="store-slug" label="Store URL Slug" value={localStoreSlug} onValueChange={setLocalStoreSlug} autoComplete="off" />;
  return (
    <div className="flex flex-col gap-0.5">
      <span className="text-sm font-medium">Store URL Slug</span>
      <div className="flex items-center gap-2">
        <span className={cn("text-sm break-all", !localStoreSlug && "text-muted-foreground italic")}>
          {localStoreSlug ? `${STOREFRONT_BASE_URL}/${localStoreSlug}` : "Not set"}
        </span>
        <Button type="button" variant="ghost" size="icon" onClick={openInput} aria-label="Change Store URL Slug">
          <PencilIcon aria-hidden="true" />
        </Button>
      </div>
    </div>
  );
}

function LogoField({ localLogo, handleLogoUpload, handleRemoveLogo }: SettingsValue) {
  const inputId = useId();
  return (
    <div className="flex flex-col gap-2">
      <span className="text-sm font-medium">Business Logo</span>
      <div className="flex items-center gap-4">
        {localLogo && (
          <div className="relative">
            {/* The logo is only ever drawn as an image, so an SVG's scripts never run. */}
            {/* eslint-disable-next-line @next/next/no-img-element -- a data URL, not a served file */}
            <img data-slot="logo-preview" src={localLogo} alt="Business logo" className="size-16 rounded-md border object-contain" />
            <Button
              type="button"
              variant="destructive"
              size="icon"
              className="absolute -top-2 -right-2 size-6 rounded-full"
              aria-label="Remove logo"
              onClick={() => void handleRemoveLogo()}
            >
              <XIcon aria-hidden="true" />
            </Button>
          </div>
        )}
        <div className="flex flex-col gap-1">
          <input id={inputId} type="file" accept="image/*" className="peer sr-only" aria-describedby={`${inputId}-hint`} onChange={(event) => void handleLogoUpload(event)} />
          <Button asChild variant="outline" size="sm" className="peer-focus-visible:ring-[3px] peer-focus-visible:ring-ring/50">
            <label htmlFor={inputId} className="cursor-pointer">
              <UploadIcon aria-hidden="true" />
              {localLogo ? "Change Logo" : "Upload Logo"}
            </label>
          </Button>
          <p id={`${inputId}-hint`} className="text-xs text-muted-foreground">
            SVG, PNG or JPG (Max 1MB)
          </p>
        </div>
      </div>
    </div>
  );
}

function BusinessInformationCard(settings: SettingsValue) {
  const { tabAccess, storeType, handleSaveProfile } = settings;
  const onlineStore = tabAccess.holds("manage_online_store");
  const pharmacy = storeType === "pharmacy";
  return (
    <EditableSettingsCard
      title="Business Information"
      description="Your business identity, shown on receipts, reports, and your public storefront."
      saveLabel="Save Changes"
      onSave={handleSaveProfile}
      view={
        <div className="flex flex-col gap-6">
          <dl className="grid gap-4 sm:grid-cols-2">
            <SettingValue label="Business Name" value={settings.localName} />
            <SettingValue label="Address" value={settings.localAddress} />
            <SettingValue label="Phone Number" value={settings.localPhone} />
            <SettingValue label="Email" value={settings.localEmail} />
            <SettingValue label="Business Registration / CAC Number" value={settings.localRegistrationNumber} />
            <SettingValue label="Tax / VAT Number" value={settings.localTaxNumber} />
            <SettingValue
              label="Business Logo"
              // eslint-disable-next-line @next/next/no-img-element -- a data URL, not a served file
              value={settings.localLogo ? <img data-slot="logo-view" src={settings.localLogo} alt="Business logo" className="size-16 rounded-md border object-contain" /> : ""}
            />
          </dl>
          <section aria-labelledby="store-profile-heading" className="flex flex-col gap-4 border-t pt-4">
            <StoreProfileHeading />
            <dl className="grid gap-4 sm:grid-cols-2">
              {onlineStore && <StorefrontLink slug={settings.localStoreSlug} />}
              {onlineStore && <SettingValue label="Enable Online Store" value={enabledText(settings.onlineStoreEnabled)} />}
              <SettingValue label="Enable Loyalty Program" value={enabledText(settings.loyaltyProgramEnabled)} />
              {pharmacy && <SettingValue label="PCN License Number" value={settings.localPcn} />}
              {pharmacy && <SettingValue label="Include Retail Items in Suggestions" value={enabledText(settings.showRetailSuggestions)} />}
            </dl>
          </section>
        </div>
      }
      edit={
        <>
          <div className="grid gap-4 sm:grid-cols-2">
            <SettingTextField id="business-name" label="Business Name" value={settings.localName} onValueChange={settings.setLocalName} />
            <SettingTextField id="business-address" label="Address" value={settings.localAddress} onValueChange={settings.setLocalAddress} />
            <SettingTextField id="business-phone" label="Phone Number" type="tel" value={settings.localPhone} onValueChange={settings.setLocalPhone} />
            <SettingTextField id="business-email" label="Email" type="email" value={settings.localEmail} onValueChange={settings.setLocalEmail} />
            <SettingTextField
              id="business-registration"
              label="Business Registration / CAC Number"
              value={settings.localRegistrationNumber}
              onValueChange={settings.setLocalRegistrationNumber}
              help="Your business's official registration number, not a per-product regulatory number."
            />
            <SettingTextField
              id="business-tax-number"
              label="Tax / VAT Number"
              value={settings.localTaxNumber}
              onValueChange={settings.setLocalTaxNumber}
              help="Shown on the tax-invoice receipt."
            />
          </div>
          <LogoField {...settings} />
          <section aria-labelledby="store-profile-heading" className="flex flex-col gap-4 border-t pt-4">
            <StoreProfileHeading />
            {onlineStore && <SlugField {...settings} />}
            {onlineStore && (
              <SettingSwitch id="online-store" label="Enable Online Store" checked={settings.onlineStoreEnabled} onCheckedChange={settings.setOnlineStoreEnabled} />
            )}
            <SettingSwitch id="loyalty-program" label="Enable Loyalty Program" checked={settings.loyaltyProgramEnabled} onCheckedChange={settings.setLoyaltyProgramEnabled} />
            {pharmacy && <SettingTextField id="pcn-license" label="PCN License Number" value={settings.localPcn} onValueChange={settings.setLocalPcn} />}
            {pharmacy && (
              <SettingSwitch
                id="retail-suggestions"
                label="Include Retail Items in Suggestions"
                checked={settings.showRetailSuggestions}
                onCheckedChange={settings.setShowRetailSuggestions}
              />
            )}
          </section>
        </>
      }
    />
  );
}

function StoreProfileHeading() {
  return (
    <div className="flex flex-col gap-1">
      <h3 id="store-profile-heading" className="text-sm font-semibold">
        Store Profile
      </h3>
      <p className="text-sm text-muted-foreground">This store&apos;s public storefront settings.</p>
    </div>
  );
}

export function BusinessInfoTab(settings: SettingsValue) {
  return (
    <div className="flex flex-col gap-6">
      <VerticalCard {...settings} />
      <ContactSpecialistCard />
      <BusinessInformationCard {...settings} />
    </div>
  );
}
