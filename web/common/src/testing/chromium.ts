// Headless Debian Chromium for page tests, through playwright-core. Never downloads a browser.
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

export const CHROMIUM_PATH = '/usr/bin/chromium';

export const CHROMIUM_ARGS: readonly string[] = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

export interface TestBrowser {
  context: BrowserContext;
  newPage(): Promise<Page>;
  /** The profile folder (fresh per launch, removed by close). */
  userDataDir: string;
  close(): Promise<void>;
}

/**
 * Starts Chromium with a fresh temporary profile. Relaunching with `userDataDir` of an earlier
 * launch (closed first) models a restart that keeps browser storage.
 */
export async function launchChromium(options: { userDataDir?: string; keepProfile?: boolean } = {}): Promise<TestBrowser> {
  const userDataDir = options.userDataDir ?? (await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-chromium-')));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_ARGS],
  });
  return {
    context,
    userDataDir,
    newPage: () => context.newPage(),
    close: async () => {
      await context.close();
      if (!options.keepProfile) await fs.rm(userDataDir, { recursive: true, force: true });
    },
  };
}
