"use client";

import { CameraIcon, CameraOffIcon, FlashlightIcon, Loader2Icon, RefreshCwIcon, SwitchCameraIcon, TriangleAlertIcon } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { readRaw, removeKey, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Label, Switch } from "@/foundation/ui";
import { isPermissionRefusal, queryCameraPermission, SCAN_BOX, startScanner, type ScannerSession } from "./scanner-adapter";

export type ScannerState = "prompt" | "requesting" | "scanning" | "denied" | "error";

export interface CameraScannerDialogProps {
  isOpen: boolean;
  onClose: () => void;
  /** The first code read; the dialog closes after handing it over. */
  onScanSuccess: (code: string) => void;
}

function Message({ icon, title, text, children }: { icon: ReactNode; title: string; text: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col items-center gap-3 py-6 text-center">
      <div className="text-muted-foreground">{icon}</div>
      <p className="font-semibold">{title}</p>
      <p className="text-sm text-muted-foreground">{text}</p>
      {children}
    </div>
  );
}

/** Reads one barcode through the device camera. */
export function CameraScannerDialog({ isOpen, onClose, onScanSuccess }: CameraScannerDialogProps) {
  const [state, setState] = useState<ScannerState>("prompt");
  const [cameraIndex, setCameraIndex] = useState(0);
  const [attempt, setAttempt] = useState(0);
  const [cameraCount, setCameraCount] = useState(0);
  const [torchSupported, setTorchSupported] = useState(false);
  const [torchOn, setTorchOn] = useState(false);
  const [video, setVideo] = useState<HTMLVideoElement | null>(null);
  const session = useRef<ScannerSession | null>(null);
  const handlers = useRef({ onClose, onScanSuccess });
  handlers.current = { onClose, onScanSuccess };

  // On opening: start at once when the camera is allowed, else ask first or say it is refused.
  useEffect(() => {
    if (!isOpen) return;
    let current = true;
    setState("prompt");
    setCameraIndex(0);
    void queryCameraPermission().then((permission) => {
      if (!current) return;
      if (permission === "granted" || (permission === "unknown" && readRaw(STORAGE_KEYS.cameraScannerAllowed) === "1")) setState("requesting");
      else if (permission === "denied") setState("denied");
    });
    return () => {
      current = false;
    };
  }, [isOpen]);

  const starting = isOpen && (state === "requesting" || state === "scanning");
  useEffect(() => {
    if (!starting || !video) return;
    // Each start belongs to this run of the effect: a start that completes after the dialog closed
    // or started again is stopped at once.
    let current = true;
    void startScanner({
      video,
      cameraIndex,
      onCode: (code) => {
        if (!current) return;
        session.current = null;
        handlers.current.onScanSuccess(code);
        handlers.current.onClose();
      },
    }).then(
      (started) => {
        if (!current) {
          started.stop();
          return;
        }
        session.current = started;
        writeRaw(STORAGE_KEYS.cameraScannerAllowed, "1");
        setCameraCount(started.cameraCount);
        setTorchSupported(started.torchSupported);
        setTorchOn(false);
        setState("scanning");
      },
      (error: unknown) => {
        if (!current) return;
        if (isPermissionRefusal(error)) {
          removeKey(STORAGE_KEYS.cameraScannerAllowed);
          setState("denied");
        } else {
          console.error("Starting the camera failed", error);
          setState("error");
        }
      },
    );
    return () => {
      current = false;
      session.current?.stop();
      session.current = null;
    };
    // `state` moving from requesting to scanning keeps `starting` true, so the same camera runs on.
  }, [starting, video, cameraIndex, attempt]);

  const retry = () => {
    setAttempt((n) => n + 1);
    setState("requesting");
  };

  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent data-slot="camera-scanner-dialog" className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Scan Barcode</DialogTitle>
          <DialogDescription>Point your camera at a product&apos;s barcode to scan it.</DialogDescription>
        </DialogHeader>
        <div data-state={state} data-slot="camera-scanner">
          {state === "prompt" && (
            <Message icon={<CameraIcon className="size-10" />} title="Camera access needed" text="We only use your camera to scan barcodes; nothing is recorded or stored.">
              <Button onClick={() => setState("requesting")}>Enable Camera</Button>
            </Message>
          )}
          {state === "requesting" && (
            <div className="flex items-center justify-center gap-2 py-4 text-sm text-muted-foreground">
              <Loader2Icon className="size-4 animate-spin" />
              Waiting for camera permission...
            </div>
          )}
          {state === "denied" && (
            <Message
              icon={<CameraOffIcon className="size-10" />}
              title="Camera access denied"
              text="Enable camera access for this app in your device Settings, then try again."
            >
              <Button onClick={retry}>Try Again</Button>
            </Message>
          )}
          {state === "error" && (
            <Message icon={<TriangleAlertIcon className="size-10" />} title="Couldn't start the camera" text="Something went wrong starting the camera. Please try again.">
              <Button onClick={retry}>
                <RefreshCwIcon />
                Try Again
              </Button>
            </Message>
          )}
          {/* The picture is there while starting, so the camera has somewhere to play. */}
          <div className={starting ? "flex flex-col gap-3" : "hidden"}>
            <div className="relative aspect-[4/3] w-full overflow-hidden rounded-lg bg-black">
              <video ref={setVideo} className="size-full object-cover" muted playsInline aria-label="Camera picture" />
              {state === "scanning" && (
                <div
                  data-slot="scan-box"
                  className="pointer-events-none absolute top-1/2 left-1/2 -translate-x-1/2 -translate-y-1/2 rounded-md border-2 border-white shadow-[0_0_0_9999px_rgba(0,0,0,0.45)]"
                  style={{ width: SCAN_BOX.width, height: SCAN_BOX.height }}
                />
              )}
            </div>
            {state === "scanning" && (
              <div className="flex items-center justify-between gap-3">
                <p className="text-sm text-muted-foreground">Align the barcode within the frame.</p>
                <div className="flex items-center gap-2">
                  {torchSupported && (
                    <div className="flex items-center gap-2">
                      <FlashlightIcon className="size-4" />
                      <Label htmlFor="scanner-torch">Torch</Label>
                      <Switch
                        id="scanner-torch"
                        checked={torchOn}
                        onCheckedChange={(on) => {
                          setTorchOn(on);
                          void session.current?.setTorch(on);
                        }}
                      />
                    </div>
                  )}
                  {cameraCount >= 2 && (
                    <Button variant="outline" size="icon" aria-label="Switch camera" onClick={() => setCameraIndex((index) => (index + 1) % cameraCount)}>
                      <SwitchCameraIcon />
                    </Button>
                  )}
                </div>
              </div>
            )}
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
