import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { detectCanvasKind } from '@quillo/common/canvasKind';
import { frameTargetOrigin, postToFrame, readFrameToHostMessage } from '@quillo/common/frame/protocol';
import { createStorageHost, type StorageHost } from '@quillo/common/storage/storageHost';
import { appendLoadLog } from '../loadLog';
import { buildFixRequest } from './fixRequest';
import type { RenderMeta } from './renderMeta';

export const COPIED_FOR_MS = 2500;

export interface CanvasFrameOptions {
  code?: string | null;
  meta?: RenderMeta | null;
  /** Address of the frame page. */
  frameSrc: string;
}

export interface CanvasFrameState {
  /** Goes on the frame element; the hook gives it its address. */
  frameRef: RefObject<HTMLIFrameElement>;
  /** The frame has posted `ready`. */
  ready: boolean;
  /** Modules of the last `loadingLibs`. */
  loadingLibs: string[];
  /** Text of the last `error`, null when none is shown. */
  errorText: string | null;
  /** The fix request was copied in the last 2.5 s. */
  copied: boolean;
  copyFixRequest(): Promise<void>;
}

const asText = (code: string | null | undefined): string => (code == null ? '' : String(code));

/**
 * The workbench side of the frame protocol for one frame element: sends `render` for the
 * current code and canvas once the frame is ready (holding only the latest until then) and
 * mirrors what the frame reports.
 */
export function useCanvasFrame({ code, meta, frameSrc }: CanvasFrameOptions): CanvasFrameState {
  const frameRef = useRef<HTMLIFrameElement>(null);
  const [ready, setReady] = useState(false);
  const [loadingLibs, setLoadingLibs] = useState<string[]>([]);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);

  // Read by the message listener, which is installed once and never re-created.
  const readyRef = useRef(false);
  const heldRef = useRef<string | null>(null);
  const metaRef = useRef(meta);
  metaRef.current = meta;
  const codeRef = useRef(code);
  codeRef.current = code;
  const targetOriginRef = useRef('*');
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(false);
  // The canvas's storage lives in this page: the frame's own storage would not outlast a
  // restart, since the web view keeps a cross-origin frame's storage for the session only.
  const storageHostRef = useRef<StorageHost | null>(null);
  if (storageHostRef.current === null) {
    storageHostRef.current = createStorageHost({
      frameWindow: () => frameRef.current?.contentWindow,
      targetOrigin: () => targetOriginRef.current,
    });
  }
  const storageHost = storageHostRef.current;

  const postRender = useCallback((text: string) => {
    storageHost.beforeRender(metaRef.current?.id);
    postToFrame(
      frameRef.current?.contentWindow,
      { type: 'render', code: text, kind: detectCanvasKind(text), storageKey: metaRef.current?.id },
      targetOriginRef.current,
    );
  }, [storageHost]);

  // Layout effects run in the same task as the commit that inserted the frame element, and the
  // element gets its address only below, after the listener exists: `ready` cannot be missed.
  useLayoutEffect(() => {
    mounted.current = true;
    const onMessage = (event: MessageEvent) => {
      const frame = frameRef.current;
      if (!frame || event.source === null || event.source !== frame.contentWindow) return;
      if (storageHost.handleMessage(event)) return;
      const message = readFrameToHostMessage(event.data);
      if (!message) return;
      switch (message.type) {
        case 'ready': {
          storageHost.pageLoaded();
          readyRef.current = true;
          setReady(true);
          const held = heldRef.current;
          heldRef.current = null;
          if (held !== null) postRender(held);
          break;
        }
        case 'rendered':
          setLoadingLibs([]);
          setErrorText(null);
          break;
        case 'loadingLibs':
          setLoadingLibs(message.libs);
          break;
        case 'loadReport': {
          const { kind, dependencies, status, error } = message.report;
          const current = metaRef.current;
          appendLoadLog({ project: current?.project, file: current?.file, kind, dependencies, status, error });
          break;
        }
        case 'error':
          setLoadingLibs([]);
          setErrorText(message.message);
          break;
        default:
          break;
      }
    };
    window.addEventListener('message', onMessage);
    return () => {
      mounted.current = false;
      window.removeEventListener('message', onMessage);
      clearTimeout(copiedTimer.current);
    };
  }, [postRender, storageHost]);

  useLayoutEffect(() => {
    const frame = frameRef.current;
    if (!frame || frame.getAttribute('src') === frameSrc) return;
    targetOriginRef.current = frameTargetOrigin(frameSrc, window.location.href);
    // A new page has rendered nothing yet: it gets the current code once it is ready.
    readyRef.current = false;
    setReady(false);
    heldRef.current = asText(codeRef.current);
    frame.src = frameSrc;
  }, [frameSrc]);

  const canvasId = meta?.id;
  useLayoutEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    setErrorText(null);
    setLoadingLibs([]);
    setCopied(false);
    clearTimeout(copiedTimer.current);
    const text = asText(code);
    if (readyRef.current && frame.contentWindow) {
      heldRef.current = null;
      postRender(text);
    } else {
      heldRef.current = text;
    }
  }, [code, canvasId, postRender]);

  const copyFixRequest = useCallback(async () => {
    try {
      await navigator.clipboard.writeText(buildFixRequest(code, errorText));
    } catch {
      return; // A refused or missing clipboard changes nothing.
    }
    if (!mounted.current) return;
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
  }, [code, errorText]);

  return { frameRef, ready, loadingLibs, errorText, copied, copyFixRequest };
}
