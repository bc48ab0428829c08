export { AssistantButton, AssistantPanel } from "./assistant-panel";
export { useAssistantPanel } from "./assistant-store";
