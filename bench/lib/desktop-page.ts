// The development build's window as a place to time the data layer: the program starts with its
// own user directories, opens kelvora.db as it always does, and then runs the bundled page entry.
import { copyFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { bundlePageScript } from "../../e2e/lib/test-page";
import { DesktopSession, makeUserDirs } from "../../e2e/lib/webdriver";

export interface DesktopPage {
  session: DesktopSession;
  /** Calls `window.kelvoraBench[name](...args)` in the page and answers its number. */
  time(name: string, ...args: unknown[]): Promise<number>;
}

/** Runs `work` with a started program whose page holds the bench entry; closes the program after. */
export async function withDesktopPage<T>(work: (page: DesktopPage) => Promise<T>, session?: DesktopSession): Promise<T> {
  const started = session ?? (await DesktopSession.start());
  try {
    await started.waitFor("return document.readyState === 'complete'");
    // The frame opens kelvora.db itself; its last start step leaves this marker once it is done.
    await started.waitFor("return localStorage.getItem('kelvo_orphan_requeue_v1') !== null");
    await started.execute(await bundlePageScript(path.join(import.meta.dirname, "desktop-page-entry.ts")));
    return await work({
      session: started,
      async time(name, ...args) {
        const value = await started.executeAsync<number | string>(
          `const [name, args, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
           window.kelvoraBench[name](...args).then(done, (error) => done("failed: " + String(error)));`,
          name,
          args,
        );
        if (typeof value !== "number") throw new Error(`${name}: ${value}`);
        return value;
      },
    });
  } finally {
    if (!session) await started.close();
  }
}

/** Starts the program over a copy of `databaseFile` as its kelvora.db (the original stays as it is). */
export function startOnCopyOf(databaseFile: string): Promise<DesktopSession> {
  const dirs = makeUserDirs();
  const configDir = path.join(dirs.config, "com.brantwell.kelvora");
  mkdirSync(configDir, { recursive: true });
  copyFileSync(databaseFile, path.join(configDir, "kelvora.db"));
  return DesktopSession.start({ dirs });
}
