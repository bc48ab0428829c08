"use client";

/** "KelvoAI": the assistant's panel, a side sheet from 768 px and a bottom drawer below. */
import { SendIcon, SparklesIcon } from "lucide-react";
import Link from "next/link";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Button } from "@/foundation/ui/button";
import { Drawer, DrawerContent, DrawerDescription, DrawerTitle } from "@/foundation/ui/drawer";
import { Input } from "@/foundation/ui/input";
import { Sheet, SheetContent, SheetDescription, SheetTitle } from "@/foundation/ui/sheet";
import { useMediaQuery } from "@/foundation/ui/use-media-query";
import { useAuth } from "@/identity";
import { useAssistantPanel, type AssistantMessage } from "./assistant-store";
import { useAssistant, useClearAssistantOnSessionChange } from "./use-assistant";

export const REVEAL_TICK_MS = 45;
/** About this many ticks reveal any answer. */
const REVEAL_TICKS = 33;

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The words of `text` shown so far: every 45 ms another ceil(words / 33) of them. */
function useRevealedText(text: string, animate: boolean): { shown: string; done: boolean } {
  const words = text.split(/(\s+)/);
  const wordCount = Math.ceil(words.length / 2);
  const [count, setCount] = useState(animate ? 0 : wordCount);
  useEffect(() => {
    if (!animate) return;
    const step = Math.ceil(wordCount / REVEAL_TICKS);
    const timer = setInterval(() => setCount((shown) => (shown + step >= wordCount ? (clearInterval(timer), wordCount) : shown + step)), REVEAL_TICK_MS);
    return () => clearInterval(timer);
  }, [animate, wordCount]);
  return { shown: words.slice(0, count * 2).join(""), done: count >= wordCount };
}

function initialsOf(first?: string | null, last?: string | null, username?: string | null): string {
  return ((first?.[0] ?? "") + (last?.[0] ?? "")).toUpperCase() || (username?.[0] ?? "U").toUpperCase();
}

function MessageBubble({ message, animate, initials, onFollow }: { message: AssistantMessage; animate: boolean; initials: string; onFollow(): void }) {
  const { shown, done } = useRevealedText(message.text, animate);
  if (message.role === "user") {
    return (
      <div className="flex justify-end gap-2">
        <p className="max-w-[80%] rounded-lg bg-primary px-3 py-2 text-sm whitespace-pre-wrap text-primary-foreground">{message.text}</p>
        <span aria-hidden="true" className="flex size-7 shrink-0 items-center justify-center rounded-full bg-muted text-xs font-semibold">
          {initials}
        </span>
      </div>
    );
  }
  return (
    <div className="flex gap-2">
      <span aria-hidden="true" className="flex size-7 shrink-0 items-center justify-center rounded-full bg-primary text-primary-foreground">
        <SparklesIcon className="size-4" />
      </span>
      <div className="flex max-w-[85%] flex-col gap-2">
        <p className="rounded-lg bg-muted px-3 py-2 text-sm whitespace-pre-wrap">{shown}</p>
        {done &&
          message.actions?.map((action) => (
            <Button key={action.href} asChild size="sm" variant="outline" className="self-start">
              <Link href={action.href} onClick={onFollow}>
                {action.label}
              </Link>
            </Button>
          ))}
      </div>
    </div>
  );
}

function Thinking({ reducedMotion }: { reducedMotion: boolean }) {
  return (
    <div role="status" aria-label="Thinking" className="flex gap-1 px-9 py-2">
      {reducedMotion ? (
        <span className="text-sm">Thinking…</span>
      ) : (
        [0, 150, 300].map((delay) => <span key={delay} aria-hidden="true" className="size-2 animate-bounce rounded-full bg-foreground/60" style={{ animationDelay: `${delay}ms` }} />)
      )}
    </div>
  );
}

function Conversation() {
  const { user } = useAuth();
  const close = useAssistantPanel((state) => state.close);
  const { messages, isThinking, suggestions, send } = useAssistant();
  const reducedMotion = useMediaQuery("(prefers-reduced-motion: reduce)");
  const [draft, setDraft] = useState("");
  const inputRef = useRef<HTMLInputElement>(null);
  const endRef = useRef<HTMLDivElement>(null);
  // Messages already there when the log opened show whole.
  const [openedWith] = useState(() => new Set(messages.map((message) => message.id)));
  const initials = initialsOf(user?.first_name, user?.last_name, user?.username);

  useEffect(() => {
    inputRef.current?.focus();
  }, []);
  // Braced: newer browsers answer scrollIntoView with a promise, which must not become the effect's cleanup.
  useEffect(() => {
    endRef.current?.scrollIntoView({ block: "end" });
  }, [messages.length, isThinking]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const text = draft;
    if (!text.trim() || isThinking) return;
    setDraft("");
    void send(text);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <div role="log" aria-live="polite" aria-label="Conversation" className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto">
        {messages.length === 0 && (
          <div className="flex flex-wrap gap-2">
            {suggestions.map((prompt) => (
              <Button key={prompt} size="sm" variant="outline" onClick={() => void send(prompt)}>
                {capitalise(prompt)}
              </Button>
            ))}
          </div>
        )}
        {messages.map((message) => (
          <MessageBubble key={message.id} message={message} animate={message.role === "assistant" && !reducedMotion && !openedWith.has(message.id)} initials={initials} onFollow={close} />
        ))}
        {isThinking && <Thinking reducedMotion={reducedMotion} />}
        <div ref={endRef} aria-hidden="true" />
      </div>
      <form onSubmit={submit} className="flex gap-2">
        <Input ref={inputRef} value={draft} onChange={(event) => setDraft(event.target.value)} placeholder="Ask a question…" aria-label="Ask a question…" />
        <Button type="submit" size="icon" aria-label="Send" disabled={isThinking || !draft.trim()}>
          <SendIcon aria-hidden="true" className="size-4" />
        </Button>
      </form>
    </div>
  );
}

function PanelHeading({ Title, Description }: { Title: typeof SheetTitle | typeof DrawerTitle; Description: typeof SheetDescription | typeof DrawerDescription }) {
  return (
    <div className="flex flex-col gap-1 pr-8">
      <Title className="flex items-center gap-2 text-lg font-semibold">
        KelvoAI <span className="rounded-full bg-primary px-2 py-0.5 text-xs font-semibold text-primary-foreground">Beta</span>
      </Title>
      <Description className="text-sm text-muted-foreground">Ask how to do something, or check your stock and sales.</Description>
    </div>
  );
}

export function AssistantPanel() {
  useClearAssistantOnSessionChange();
  const isOpen = useAssistantPanel((state) => state.isOpen);
  const { open, close } = useAssistantPanel.getState();
  const wide = useMediaQuery("(min-width: 768px)");
  const onOpenChange = (next: boolean) => (next ? open() : close());
  if (wide) {
    return (
      <Sheet open={isOpen} onOpenChange={onOpenChange}>
        <SheetContent side="right" data-slot="assistant-panel" className="w-full sm:max-w-md">
          <PanelHeading Title={SheetTitle} Description={SheetDescription} />
          {isOpen && <Conversation />}
        </SheetContent>
      </Sheet>
    );
  }
  return (
    <Drawer open={isOpen} onOpenChange={onOpenChange}>
      <DrawerContent data-slot="assistant-panel" className="h-[90vh] max-h-[90vh] px-4">
        <PanelHeading Title={DrawerTitle} Description={DrawerDescription} />
        {isOpen && <Conversation />}
      </DrawerContent>
    </Drawer>
  );
}

/** The header's assistant button. */
export function AssistantButton() {
  const open = useAssistantPanel((state) => state.open);
  return (
    <Button variant="ghost" size="icon" aria-label="Ask KelvoAI" onClick={open}>
      <SparklesIcon aria-hidden="true" className="size-5" />
    </Button>
  );
}
