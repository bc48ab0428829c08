/** A user's feedback from the help page, stored as a `feedback` row and queued for the cloud like any record. */
import { useMutation } from "@tanstack/react-query";
import { insert } from "@/data/writes";

export interface FeedbackInput {
  userId?: string | null;
  type: string;
  content: string;
  email?: string | null;
}

/** Writes the row and answers its id; unlike a crash row it carries no fingerprint. */
export function submitFeedback({ userId, type, content, email }: FeedbackInput): Promise<string> {
  return insert("feedback", {
    id: crypto.randomUUID(),
    user_id: userId || "anonymous",
    type,
    content,
    contact_email: email || null,
    status: "pending",
    created_at: new Date().toISOString(),
  });
}

export function useSubmitFeedbackMutation() {
  return useMutation({ mutationFn: submitFeedback });
}
