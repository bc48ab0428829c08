export { PwaRegistrar } from "./pwa-registrar";
export { useInstallPrompt } from "./use-install-prompt";
