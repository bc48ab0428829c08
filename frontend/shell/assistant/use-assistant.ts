"use client";

/** The panel's conversation: what the user may ask, and sending a question for its answer. */
import { useEffect, useRef, useState } from "react";
import { getLocalTodayDate } from "@/foundation/format/dates";
import { useAuth, useDisplayName, useStore } from "@/identity";
import { answerQuestion, suggestionsFor, type AnswerContext } from "./answer";
import { newMessageId, useAssistantPanel } from "./assistant-store";

const DEFAULT_EXPIRY_WARNING_DAYS = 90;

function useAnswerContext(): AnswerContext {
  const { user, permissionGroup } = useAuth();
  const { storeProfile } = useStore();
  const showName = useDisplayName();
  return {
    user,
    permissionGroup,
    currencyCode: (storeProfile?.currency as string | null | undefined) ?? null,
    expiryWarningDays: Number(storeProfile?.expiry_warning_days) || DEFAULT_EXPIRY_WARNING_DAYS,
    showName,
    now: getLocalTodayDate(),
  };
}

/** The conversation goes when the signed-in user or the active store changes, not on the first mount. */
export function useClearAssistantOnSessionChange(): void {
  const { user } = useAuth();
  const { activeStoreId } = useStore();
  const scope = `${user?.id ?? ""}|${activeStoreId ?? ""}`;
  const last = useRef(scope);
  useEffect(() => {
    if (last.current === scope) return;
    last.current = scope;
    useAssistantPanel.getState().clear();
  }, [scope]);
}

export function useAssistant() {
  const context = useAnswerContext();
  const messages = useAssistantPanel((state) => state.messages);
  const append = useAssistantPanel((state) => state.append);
  const [isThinking, setThinking] = useState(false);
  const suggestions = suggestionsFor(context);

  const send = async (text: string) => {
    if (!text.trim() || isThinking) return;
    append({ id: newMessageId(), role: "user", text, at: new Date().toISOString() });
    setThinking(true);
    try {
      const answer = await answerQuestion(text, context);
      append({ id: newMessageId(), role: "assistant", text: answer.text, actions: answer.actions, at: new Date().toISOString() });
    } finally {
      setThinking(false);
    }
  };
  return { messages, isThinking, suggestions, send };
}
