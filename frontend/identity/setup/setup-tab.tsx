"use client";

import { AuthCardShell } from "../lock-screen/auth-card-shell";
import { BackupStep } from "./backup-step";
import { CloudStep } from "./cloud-step";
import { RegisterStep } from "./register-step";
import { SelectStoreStep } from "./select-store-step";
import type { SetupStep } from "./setup-steps";
import { SyncingStep } from "./syncing-step";
import { useSetupFlow } from "./use-setup-flow";
import { WelcomeStep } from "./welcome-step";
import { WipeConfirmationDialog } from "./wipe-confirmation";

interface SetupTabProps {
  step: SetupStep;
  refreshDevice(): Promise<void>;
}

/** The setup tab of the sign-in page: the step the address names, over the work of `useSetupFlow`. */
export function SetupTab({ step, refreshDevice }: SetupTabProps) {
  const flow = useSetupFlow(refreshDevice);
  return (
    <AuthCardShell>
      {step === "welcome" && <WelcomeStep />}
      {step === "register" && (
        <RegisterStep
          busy={flow.busy}
          linked={flow.linkedRegister}
          localStores={flow.localStores}
          onRegister={flow.registerNewBusiness}
          onRegisterLocalAdmin={flow.registerLocalAdmin}
        />
      )}
      {step === "cloud" && <CloudStep busy={flow.busy} onRestore={flow.restoreFromCloud} />}
      {step === "select-store" && (
        <SelectStoreStep
          busy={flow.busy}
          stores={flow.cloudStores}
          chosenStoreId={flow.chosenStoreId}
          onChoose={flow.setChosenStoreId}
          onInitialize={flow.initializeSelectedStore}
        />
      )}
      {step === "backup" && (
        <BackupStep busy={flow.busy} hostRestore={flow.hostRestore} onFile={flow.restoreLocalFile} onHostRestore={flow.restoreHostFile} />
      )}
      {step === "syncing" && <SyncingStep progress={flow.progress} />}
      <WipeConfirmationDialog wipe={flow.wipe} busy={flow.busy} onConfirm={flow.confirmWipe} onKeep={flow.keepCurrentStore} />
    </AuthCardShell>
  );
}
