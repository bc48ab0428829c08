/**
 * The camera behind the scanner dialog: the permission state, the camera stream and a decoding loop
 * over the scan box. Decoding is the bundled barcode library's; nothing is fetched at run time.
 */
import { BrowserCodeReader, BrowserMultiFormatReader } from "@zxing/browser";

export type CameraPermission = "granted" | "denied" | "prompt" | "unknown";

/** The browser's camera permission; "unknown" where it cannot tell. */
export async function queryCameraPermission(): Promise<CameraPermission> {
  try {
    const status = await navigator.permissions?.query({ name: "camera" as PermissionName });
    return status ? (status.state as CameraPermission) : "unknown";
  } catch {
    return "unknown";
  }
}

/** True for a refusal of the camera permission, as opposed to any other failure to start. */
export function isPermissionRefusal(error: unknown): boolean {
  const name = error instanceof Error || (typeof DOMException !== "undefined" && error instanceof DOMException) ? (error as Error).name : "";
  return name === "NotAllowedError" || name === "PermissionDeniedError" || name === "SecurityError";
}

export interface ScanBox {
  width: number;
  height: number;
}

export const SCAN_BOX: ScanBox = { width: 260, height: 160 };
export const DECODES_PER_SECOND = 10;

export interface ScannerSession {
  cameraCount: number;
  torchSupported: boolean;
  /** Turns the torch on or off; a failure is ignored. */
  setTorch(on: boolean): Promise<void>;
  stop(): void;
}

export interface StartScannerOptions {
  video: HTMLVideoElement;
  /** Index into the listed cameras; the rear-facing camera is asked for when none is listed. */
  cameraIndex: number;
  onCode(code: string): void;
  box?: ScanBox;
}

/** The scan box's part of the current frame, in the frame's own pixels (the video covers its element). */
function boxInFrame(video: HTMLVideoElement, box: ScanBox) {
  const frameWidth = video.videoWidth;
  const frameHeight = video.videoHeight;
  const shownWidth = video.clientWidth || frameWidth;
  const shownHeight = video.clientHeight || frameHeight;
  const scale = Math.max(shownWidth / frameWidth, shownHeight / frameHeight) || 1;
  const width = Math.min(frameWidth, Math.round(box.width / scale));
  const height = Math.min(frameHeight, Math.round(box.height / scale));
  return { x: Math.round((frameWidth - width) / 2), y: Math.round((frameHeight - height) / 2), width, height };
}

/**
 * Opens the camera on `video` and decodes the scan box 10 times a second, also mirrored. The first
 * code stops the camera and goes to `onCode`. Fails as the camera request fails.
 */
export async function startScanner({ video, cameraIndex, onCode, box = SCAN_BOX }: StartScannerOptions): Promise<ScannerSession> {
  const cameras = await BrowserCodeReader.listVideoInputDevices().catch(() => [] as MediaDeviceInfo[]);
  const chosen = cameras[cameraIndex % Math.max(cameras.length, 1)];
  const stream = await navigator.mediaDevices.getUserMedia({
    video: chosen?.deviceId ? { deviceId: { exact: chosen.deviceId } } : { facingMode: { ideal: "environment" } },
    audio: false,
  });
  const [track] = stream.getVideoTracks();
  let stopped = false;
  let timer: ReturnType<typeof setInterval> | undefined;
  const stop = () => {
    stopped = true;
    if (timer !== undefined) clearInterval(timer);
    for (const each of stream.getTracks()) each.stop();
    if (video.srcObject === stream) video.srcObject = null;
  };

  try {
    video.srcObject = stream;
    video.muted = true;
    video.playsInline = true;
    await video.play();
  } catch (error) {
    stop();
    throw error;
  }

  const reader = new BrowserMultiFormatReader();
  const canvas = document.createElement("canvas");
  const context = canvas.getContext("2d", { willReadFrequently: true });
  const decode = (mirrored: boolean): string | null => {
    if (!context) return null;
    const area = boxInFrame(video, box);
    canvas.width = area.width;
    canvas.height = area.height;
    context.setTransform(mirrored ? -1 : 1, 0, 0, 1, mirrored ? area.width : 0, 0);
    context.drawImage(video, area.x, area.y, area.width, area.height, 0, 0, area.width, area.height);
    try {
      return reader.decodeFromCanvas(canvas).getText();
    } catch {
      return null;
    }
  };
  timer = setInterval(() => {
    if (stopped || video.readyState < 2 || !video.videoWidth) return;
    const code = decode(false) ?? decode(true);
    if (code === null || stopped) return;
    stop();
    onCode(code);
  }, 1000 / DECODES_PER_SECOND);

  // Before the first permission the list may hold no usable ids; it is read again with the camera open.
  const listed = await BrowserCodeReader.listVideoInputDevices().catch(() => cameras);
  const capabilities = (track?.getCapabilities?.() ?? {}) as MediaTrackCapabilities & { torch?: boolean };
  return {
    cameraCount: listed.filter((camera) => camera.deviceId !== "").length,
    torchSupported: capabilities.torch === true,
    async setTorch(on: boolean) {
      try {
        await track?.applyConstraints({ advanced: [{ torch: on } as MediaTrackConstraintSet] });
      } catch {
        // A torch that will not switch is not worth interrupting a scan for.
      }
    },
    stop,
  };
}
