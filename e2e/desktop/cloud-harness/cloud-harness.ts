// Bundled only for the desktop tests and run inside the real program's page: the cloud client as
// the front end uses it, handed to the test as `window.kelvoraCloud`.
import { isExpectedSyncNoise } from "../../../frontend/foundation/crash-log/crash-log";
import { apiClient, getDeviceLabel, getToken } from "../../../frontend/sync";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string; status: number | null; noise: boolean };

const settle = (work: Promise<unknown>): Promise<Outcome> =>
  work.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({
      ok: false,
      error: error instanceof Error ? error.message : String(error),
      status: typeof (error as { status?: unknown })?.status === "number" ? (error as { status: number }).status : null,
      noise: isExpectedSyncNoise(error),
    }),
  );

const harness = {
  label: () => getDeviceLabel(),
  login: (email: string, password: string) =>
    settle(
      apiClient.login(email, password).then((answer) => {
        if (answer.token) apiClient.setToken(answer.token);
        return { linked: getToken() !== null };
      }),
    ),
  stores: () => settle(apiClient.getStores()),
};

declare global {
  interface Window {
    kelvoraCloud: typeof harness;
  }
}
window.kelvoraCloud = harness;
