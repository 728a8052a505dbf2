import type { FrameToHostMessage } from '../frame/protocol';

export interface ComponentRenderContext { code: string; storageKey: string; mount: HTMLElement; post(message: FrameToHostMessage): void; isCurrent(): boolean; }

export async function renderComponentCanvas(ctx: ComponentRenderContext): Promise<void> {
  if (!ctx.isCurrent()) return;
  ctx.post({ type: 'loadReport', report: { kind: 'component', dependencies: [], status: 'error', error: 'Unable to execute the rendered component.' } });
  ctx.post({ type: 'error', message: 'Unable to execute the rendered component.' });
}

export function unmountComponentCanvas(): void {}

export function warmUpPipeline(): void {}
