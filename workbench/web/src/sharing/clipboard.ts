import { clipboard, isDesktopShell } from '@quillo/common/pageApi/index';

/** Writes text to the system clipboard: through the shell in the workbench, else the browser's. */
export async function writeClipboardText(text: string): Promise<void> {
  if (isDesktopShell()) {
    await clipboard.writeText(text);
    return;
  }
  if (!navigator.clipboard) throw new Error('No clipboard is available.');
  await navigator.clipboard.writeText(text);
}
