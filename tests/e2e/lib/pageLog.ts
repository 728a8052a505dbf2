import { existsSync, readFileSync } from 'node:fs';

/**
 * Waits until the shell's page log (QUILLO_TEST_PAGE_LOG) has a line matching `pattern`. The log
 * outlives the WebDriver session, which ends with the web process.
 */
export async function waitForPageLog(file: string, pattern: RegExp, timeout = 60_000): Promise<string> {
  const started = Date.now();
  for (;;) {
    const lines = existsSync(file) ? readFileSync(file, 'utf8').split('\n') : [];
    const line = lines.find((l) => pattern.test(l));
    if (line) return line;
    if (Date.now() - started > timeout) throw new Error(`no page log line ${pattern} in:\n${lines.join('\n')}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
