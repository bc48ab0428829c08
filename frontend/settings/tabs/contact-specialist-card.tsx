"use client";

/** "Your Contact Specialist": the account's contact at the cloud service, with ways to reach them. */
import { useQuery } from "@tanstack/react-query";
import { MailIcon, MessageCircleIcon, PhoneIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button } from "@/foundation/ui/button";
import { Skeleton } from "@/foundation/ui/skeleton";
import { apiClient } from "@/sync/api-client";
import { SettingsCard } from "../settings-card";
import { whatsappLink } from "../store-settings";

export const CONTACT_SPECIALIST_ID = "contact-specialist";
const HIGHLIGHT_MS = 3000;

interface AccountManager {
  name?: string | null;
  email?: string | null;
  phone?: string | null;
}

const initialsOf = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join("");

/** The cloud's answer when it names someone; else null. */
function contactOf(answer: unknown): AccountManager | null {
  if (!answer || typeof answer !== "object") return null;
  const { name, email, phone } = answer as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === "string" && value.trim() ? value.trim() : null);
  const contact = { name: text(name), email: text(email), phone: text(phone) };
  return contact.name || contact.email ? contact : null;
}

function useHighlightWhenAddressed(ready: boolean) {
  const card = useRef<HTMLDivElement>(null);
  const [highlighted, setHighlighted] = useState(false);
  useEffect(() => {
    if (!ready || window.location.hash !== `#${CONTACT_SPECIALIST_ID}`) return;
    card.current?.scrollIntoView({ behavior: "smooth", block: "center" });
    setHighlighted(true);
    const timer = window.setTimeout(() => setHighlighted(false), HIGHLIGHT_MS);
    return () => window.clearTimeout(timer);
  }, [ready]);
  return { card, highlighted };
}

export function ContactSpecialistCard() {
  const key = queryKeys.accountManager.show();
  const manager = useQuery({ ...key, queryFn: () => apiClient.getAccountManager(), staleTime: 300_000, retry: false });
  const contact = manager.isSuccess ? contactOf(manager.data) : null;
  const { card, highlighted } = useHighlightWhenAddressed(contact !== null);

  if (manager.isPending) return <Skeleton data-slot="contact-specialist-placeholder" className="h-32 w-full rounded-xl" />;
  if (!contact) return null;
  const name = contact.name ?? contact.email ?? "";
  return (
    <div ref={card} id={CONTACT_SPECIALIST_ID} className={cn("rounded-xl transition-shadow", highlighted && "ring-2 ring-primary ring-offset-2")}>
      <SettingsCard title="Your Contact Specialist" description="Reach out directly if you run into any issues with your account.">
        <div className="flex flex-wrap items-center gap-4">
          <span aria-hidden="true" className="flex size-12 items-center justify-center rounded-full bg-primary font-semibold text-primary-foreground">
            {initialsOf(name)}
          </span>
          <div className="flex min-w-0 flex-1 flex-col">
            <span className="font-medium">{name}</span>
            {contact.email && <span className="text-sm break-all text-muted-foreground">{contact.email}</span>}
          </div>
          <div className="flex gap-2">
            {contact.phone ? (
              <>
                <Button asChild variant="outline" size="sm">
                  <a href={`tel:${contact.phone.replace(/[^\d+]/g, "")}`}>
                    <PhoneIcon aria-hidden="true" />
                    Call
                  </a>
                </Button>
                <Button asChild variant="outline" size="sm">
                  <a href={whatsappLink(contact.phone)} target="_blank" rel="noopener noreferrer">
                    <MessageCircleIcon aria-hidden="true" />
                    WhatsApp
                  </a>
                </Button>
              </>
            ) : (
              contact.email && (
                <Button asChild variant="outline" size="sm">
                  <a href={`mailto:${contact.email}`}>
                    <MailIcon aria-hidden="true" />
                    Email
                  </a>
                </Button>
              )
            )}
          </div>
        </div>
      </SettingsCard>
    </div>
  );
}
