// The canvas frame pages of one renderer: the visible one and a warm spare behind it. Every
// canvas (every storage key) gets a frame document of its own, so nothing a canvas left behind
// (a message listener, a timer, its nested HTML frame) is alive when the next canvas's storage
// reaches the frame; the spare, loaded and warmed up while nobody waits, keeps that fast.
//
// Frame elements are created here, not by React: an iframe that is moved in the document loads
// its page again, so elements are only ever appended to the container and removed from it.
import { CANVAS_FRAME_SANDBOX, CANVAS_IFRAME_ID, frameTargetOrigin } from '@quillo/common/frame/protocol';
import { effectiveStorageKey } from '@quillo/common/storage/keys';
import { createStorageHost, type StorageHost } from '@quillo/common/storage/storageHost';

export interface FrameSlot {
  readonly element: HTMLIFrameElement;
  /** Target origin for posting to this frame page. */
  readonly targetOrigin: string;
  /** Keeps the canvas's storage in this page and serves it to this frame page. */
  readonly storage: StorageHost;
  /** The page has posted `ready`. */
  ready: boolean;
  /** The storage key of the canvas this page was given; null while it has shown none. */
  canvasKey: string | null;
  /** Code waiting for `ready` (only the latest is kept). */
  held: string | null;
  /** The send waiting for its compiled code; a newer send replaces it. */
  compiling: object | null;
  /** The code last posted to this page; the page skips the same code posted again. */
  posted: string | null;
  /** A render was asked of this page (held, compiling or posted) and it has not answered yet. */
  awaiting: boolean;
}

/** Attributes of every canvas frame element. */
export const FRAME_TITLE = 'Canvas Runtime';
const FRAME_CLASS = 'absolute inset-0 h-full w-full border-0';

export class FramePool {
  visible: FrameSlot | null = null;
  spare: FrameSlot | null = null;
  private src: string;

  constructor(
    private readonly container: HTMLElement,
    src: string,
  ) {
    this.src = src;
  }

  /** The slot whose frame page posted a message, or null for any other window. */
  slotOf(source: MessageEventSource | null): FrameSlot | null {
    if (source === null) return null;
    for (const slot of [this.visible, this.spare]) {
      if (slot && slot.element.contentWindow === source) return slot;
    }
    return null;
  }

  /**
   * The frame to show canvas `storageKey` in: the visible one while it has shown only this
   * canvas (or none), else a fresh page swapped in (the spare when there is one) after the
   * visible one is removed. `swapped` says that the visible frame changed.
   */
  frameFor(storageKey: string | null | undefined): { slot: FrameSlot; swapped: boolean } {
    const key = effectiveStorageKey(storageKey);
    const current = this.visible;
    if (current && (current.canvasKey === null || current.canvasKey === key)) {
      current.canvasKey = key;
      return { slot: current, swapped: false };
    }
    this.retire();
    const next = this.spare ?? this.create();
    this.spare = null;
    this.show(next);
    next.canvasKey = key;
    this.visible = next;
    return { slot: next, swapped: true };
  }

  /** Removes the visible frame page (and whatever its canvas still runs). */
  retire(): void {
    const current = this.visible;
    this.visible = null;
    current?.element.remove();
  }

  /** Loads a spare frame page behind the visible one, unless there is one. */
  ensureSpare(): void {
    this.spare ??= this.create();
  }

  /** A new frame page address: every page goes; the next render starts a fresh one. */
  setSrc(src: string): void {
    if (src === this.src) return;
    this.src = src;
    this.retire();
    this.spare?.element.remove();
    this.spare = null;
  }

  private create(): FrameSlot {
    const element = this.container.ownerDocument.createElement('iframe');
    element.title = FRAME_TITLE;
    element.className = FRAME_CLASS;
    element.style.background = '#f8fafc';
    element.style.visibility = 'hidden';
    element.setAttribute('aria-hidden', 'true');
    element.tabIndex = -1;
    element.setAttribute('sandbox', CANVAS_FRAME_SANDBOX);
    const targetOrigin = frameTargetOrigin(this.src, this.container.ownerDocument.location?.href);
    const storage = createStorageHost({ frameWindow: () => element.contentWindow, targetOrigin: () => targetOrigin });
    const slot: FrameSlot = { element, targetOrigin, storage, ready: false, canvasKey: null, held: null, compiling: null, posted: null, awaiting: false };
    element.src = this.src;
    this.container.appendChild(element);
    return slot;
  }

  private show(slot: FrameSlot): void {
    const { element } = slot;
    element.id = CANVAS_IFRAME_ID;
    element.style.visibility = '';
    element.removeAttribute('aria-hidden');
    element.removeAttribute('tabindex');
  }
}
