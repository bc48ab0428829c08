"use client";

/** The System tab: installation help, downloads for other devices, version, build, device and support. */
import { useQuery } from "@tanstack/react-query";
import { DownloadIcon, LoaderCircleIcon, ShareIcon, SmartphoneIcon } from "lucide-react";
import { useState } from "react";
import { APP_NAME, APP_VERSION, BUILD_SHA, SUPPORT_EMAIL } from "@/foundation/build/constants";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { isDesktopHost } from "@/foundation/host/bridge";
import { useInstallPrompt } from "@/foundation/pwa";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { getDeviceId, getDeviceLabel } from "@/sync/device-identity";
import { SettingsCard, SettingValue } from "../settings-card";
import { isStandalonePwa } from "../standalone";
import { downloadTargets, fetchLatestVersion, iosInstallCase, platformOf } from "../system-info";

export const DESKTOP_ENVIRONMENT_LABEL = `${APP_NAME} Desktop`;
const LATEST_RELEASE_MS = 3_600_000;

function IosInstallHelp() {
  const [open, setOpen] = useState(false);
  const shown = iosInstallCase({
    userAgent: navigator.userAgent,
    maxTouchPoints: navigator.maxTouchPoints ?? 0,
    underHost: isDesktopHost(),
    standalone: isStandalonePwa(),
    hasMsStream: "MSStream" in window,
  });
  if (shown === "hidden") return null;
  if (shown === "other-browser") {
    return (
      <SettingsCard title="Install on iPhone/iPad">
        <p className="text-sm">
          {`This browser can't install ${APP_NAME} as an app. iOS only supports adding apps to the Home Screen from `}
          <strong>Safari</strong>. Open this page in Safari instead to continue.
        </p>
      </SettingsCard>
    );
  }
  return (
    <SettingsCard title="Install on iPhone/iPad" description={`Add ${APP_NAME} to your Home Screen for a full-screen, app-like experience, no App Store needed.`}>
      <div>
        <Button type="button" onClick={() => setOpen(true)}>
          <SmartphoneIcon aria-hidden="true" />
          Show Instructions
        </Button>
      </div>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Add to Home Screen</DialogTitle>
            <DialogDescription>{`Follow these steps to install ${APP_NAME} as an app on this device.`}</DialogDescription>
          </DialogHeader>
          <ol className="flex list-decimal flex-col gap-3 pl-5 text-sm">
            <li>
              Tap the <strong>Share</strong> button <ShareIcon aria-hidden="true" className="inline size-4" /> in Safari&apos;s toolbar.
            </li>
            <li>
              Scroll down and tap <strong>Add to Home Screen</strong>, then confirm with <strong>Add</strong>.
            </li>
          </ol>
        </DialogContent>
      </Dialog>
    </SettingsCard>
  );
}

function InstallAppCard() {
  const { canInstall, promptInstall } = useInstallPrompt();
  if (!canInstall) return null;
  return (
    <SettingsCard
      title="Install App"
      description={`Install ${APP_NAME} as an app for faster access and a full-screen experience. No browser tabs, no APK download or "unknown sources" setting required.`}
    >
      <div>
        <Button type="button" onClick={() => void promptInstall()}>
          <DownloadIcon aria-hidden="true" />
          Install App
        </Button>
      </div>
    </SettingsCard>
  );
}

function OtherDevicesCard() {
  const release = useQuery({ queryKey: ["latest-release"], meta: { tables: [] }, queryFn: () => fetchLatestVersion(), staleTime: LATEST_RELEASE_MS });
  const version = release.data;
  return (
    <SettingsCard title={`Get ${APP_NAME} on Other Devices`} description={`Download ${APP_NAME} for another computer or phone${version ? ` (version ${version})` : ""}.`}>
      <div data-slot="download-links" className="grid grid-cols-2 gap-2 sm:grid-cols-4">
        {downloadTargets(version ?? APP_VERSION).map((target) =>
          version ? (
            <Button key={target.key} asChild variant="outline">
              <a href={target.href} target="_blank" rel="noopener noreferrer">
                <DownloadIcon aria-hidden="true" />
                {target.label}
              </a>
            </Button>
          ) : (
            <Button key={target.key} variant="outline" disabled>
              <LoaderCircleIcon aria-hidden="true" className="animate-spin" />
              {target.label}
            </Button>
          ),
        )}
      </div>
    </SettingsCard>
  );
}

function SystemUpdatesCard({ underHost }: { underHost: boolean }) {
  const deviceId = getDeviceId();
  return (
    <SettingsCard title="System Updates" description="Manage application updates and system information">
      <dl data-slot="system-rows" className="grid gap-4 sm:grid-cols-2">
        <SettingValue label="Application Version" value={APP_VERSION} />
        <SettingValue label="Build" value={BUILD_SHA} />
        <SettingValue
          label="Device"
          value={
            <span className="flex flex-col">
              <span>{getDeviceLabel() || "Unnamed device"}</span>
              <span className="font-mono text-xs text-muted-foreground">{deviceId || "-"}</span>
            </span>
          }
        />
        <SettingValue label="Environment" value={underHost ? DESKTOP_ENVIRONMENT_LABEL : "Web Browser"} />
        <SettingValue label="Platform" value={platformOf(navigator.userAgent)} />
      </dl>
    </SettingsCard>
  );
}

export function SystemTab() {
  const hydrated = useHydrated();
  if (!hydrated) return null;
  const underHost = isDesktopHost();
  return (
    <div className="flex flex-col gap-6">
      <IosInstallHelp />
      {!underHost && <InstallAppCard />}
      {!underHost && <OtherDevicesCard />}
      <SystemUpdatesCard underHost={underHost} />
      <SettingsCard title={`About ${APP_NAME}`} description="Software information and licensing">
        <p className="text-sm">
          {`${APP_NAME} is a professional retail and store management system designed to streamline operations, track inventory, and manage sales with ease.`}
        </p>
        <p className="text-sm">
          Need help? Reach us at{" "}
          <a href={`mailto:${SUPPORT_EMAIL}`} className="font-medium text-primary underline-offset-4 hover:underline">
            {SUPPORT_EMAIL}
          </a>
        </p>
      </SettingsCard>
    </div>
  );
}
