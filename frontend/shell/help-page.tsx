"use client";

/** /help: the video guides, the offline assistant, the support contacts and the feedback form. */
import { BotIcon, HeadsetIcon, MessageSquareIcon, PlayCircleIcon, type LucideIcon } from "lucide-react";
import Link from "next/link";
import { useState, type FormEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { GUIDES_URL, SUPPORT_EMAIL } from "@/foundation/build/constants";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Label } from "@/foundation/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import { Textarea } from "@/foundation/ui/textarea";
import { useAuth } from "@/identity";
import { useAssistantPanel } from "./assistant";
import { useSubmitFeedbackMutation } from "./feedback";
import { openOutside } from "./feeds/cloud-links";

const FEEDBACK_TYPES = [
  { value: "bug", label: "Report a Bug / Issue" },
  { value: "feature", label: "Suggest a Feature" },
  { value: "general", label: "General Feedback / Comment" },
] as const;

function HelpCard({ icon: Icon, eyebrow, title, description, children }: { icon: LucideIcon; eyebrow: string; title: string; description: ReactNode; children: ReactNode }) {
  return (
    <Card>
      <CardHeader>
        <p className="flex items-center gap-2 text-sm font-medium text-primary">
          <Icon aria-hidden="true" className="size-4" /> {eyebrow}
        </p>
        <CardTitle>
          <h3>{title}</h3>
        </CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-2 text-sm">{children}</CardContent>
    </Card>
  );
}

const contactOf = (username: string | null | undefined) => (username ? username.charAt(0).toUpperCase() + username.slice(1) : "Store User");

function FeedbackCard() {
  const { user } = useAuth();
  const submit = useSubmitFeedbackMutation();
  const [type, setType] = useState<string>("bug");
  const [details, setDetails] = useState("");

  const onSubmit = async (event: FormEvent) => {
    event.preventDefault();
    const content = details.trim();
    if (!content) return void toast.error("Please provide some feedback details");
    try {
      await submit.mutateAsync({ userId: user?.id ?? null, type, content, email: contactOf(user?.username) });
      toast.success("Thank you for your feedback! It will sync automatically.");
      setDetails("");
    } catch (error) {
      console.error("Failed to save feedback", error);
      toast.error("Failed to save feedback");
    }
  };

  return (
    <HelpCard
      icon={MessageSquareIcon}
      eyebrow="Feedback & Bug Reports"
      title="Send Feedback or Report an Issue"
      description="Encountered a problem or have an idea to improve Kelvora? Submit your notes here. They are saved locally and sync to the cloud automatically."
    >
      <form onSubmit={onSubmit} className="flex flex-col gap-4">
        <div className="flex flex-col gap-2">
          <Label htmlFor="feedback-type">What kind of feedback?</Label>
          <Select value={type} onValueChange={setType}>
            <SelectTrigger id="feedback-type" className="w-full">
              <SelectValue placeholder="Select feedback type" />
            </SelectTrigger>
            <SelectContent>
              {FEEDBACK_TYPES.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="flex flex-col gap-2">
          <Label htmlFor="feedback-details">Details</Label>
          <Textarea id="feedback-details" rows={4} value={details} onChange={(event) => setDetails(event.target.value)} placeholder="Tell us what happened, or what you would like to see..." />
        </div>
        <Button type="submit" disabled={submit.isPending} className="self-start">
          {submit.isPending ? "Submitting..." : "Submit Feedback"}
        </Button>
      </form>
    </HelpCard>
  );
}

export function HelpPage() {
  const openAssistant = useAssistantPanel((state) => state.open);
  return (
    <div className="flex flex-col gap-6 py-4">
      <div>
        <p className="text-sm font-medium text-primary">Support & Resources</p>
        <h2 className="text-2xl font-bold tracking-tight">Help & Support Hub</h2>
        <p className="text-muted-foreground">Video tutorials, user guides, offline assistant, and direct support.</p>
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <HelpCard
          icon={PlayCircleIcon}
          eyebrow="Online Video Tutorials & Knowledgebase"
          title="Step-by-Step Feature Walkthroughs & Videos"
          description="Browse 21 concise guides with video walkthroughs covering POS Spot Sourcing, selling without stock, inter-branch transfers, instant till relinking, cycle counts, and daily closing. Opens in an external browser tab so your active register session stays open."
        >
          <Button className="self-start" onClick={() => void openOutside(GUIDES_URL)}>
            Watch Video Guides
          </Button>
        </HelpCard>
        <HelpCard
          icon={BotIcon}
          eyebrow="KelvoAI"
          title="Ask Kelvo Assistant"
          description="Get instant step-by-step help offline. Ask questions about your sales, stock balances, low-stock alerts, or how to perform any task in the app without an internet connection."
        >
          <Button className="self-start" onClick={openAssistant}>
            Launch Assistant
          </Button>
        </HelpCard>
        <HelpCard
          icon={HeadsetIcon}
          eyebrow="Support"
          title="Account Manager & CRM"
          description="Need direct help with your pharmacy account, subscription, hardware setup, or till reconnection? Contact our team directly:"
        >
          <a href={`mailto:${SUPPORT_EMAIL}`} className="self-start font-medium text-primary underline-offset-4 hover:underline">
            {SUPPORT_EMAIL}
          </a>
          <p>Mon - Sat (8:00 AM - 8:00 PM WAT)</p>
          <p>You can also message your dedicated CRM onboarding agent directly on WhatsApp.</p>
          <Link href="/settings/business-info#contact-specialist" className="self-start font-medium text-primary underline underline-offset-4">
            View your Contact Specialist in Business Info
          </Link>
        </HelpCard>
        <FeedbackCard />
      </div>
    </div>
  );
}
