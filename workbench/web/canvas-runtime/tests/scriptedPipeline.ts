// Stand-in for the component pipeline in page tests of the frame's dispatch. A component's
// "code" is an async script body run with:
//   ctx              the render context the dispatch passed
//   mark(data)       posts {type: 'test-mark', ...data} straight to the parent, past the
//                    dispatch's filter of overtaken renders
//   mountText(text)  mounts a <div class="scripted-component"> (removed by unmount)
//   sleep(ms)
import { postToParent } from '@quillo/common/frame/protocol';
import type { ComponentRenderContext } from '@quillo/common/pipeline/index';

export type { ComponentRenderContext };

let mounted: HTMLElement | null = null;

function mark(data: Record<string, unknown>): void {
  (postToParent as (message: unknown) => void)({ type: 'test-mark', ...data });
}

export async function renderComponentCanvas(ctx: ComponentRenderContext): Promise<void> {
  const mountText = (text: string) => {
    const el = document.createElement('div');
    el.className = 'scripted-component';
    el.textContent = text;
    ctx.mount.appendChild(el);
    mounted = el;
  };
  const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
  const body = new Function('ctx', 'mark', 'mountText', 'sleep', `return (async () => {\n${ctx.code}\n})();`);
  await body(ctx, mark, mountText, sleep);
}

export function unmountComponentCanvas(): void {
  mounted?.remove();
  mounted = null;
}

export function warmUpPipeline(): void {}
