import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { detectCanvasKind } from '@quillo/common/canvasKind';
import { postToFrame, readFrameToHostMessage } from '@quillo/common/frame/protocol';
import { appendLoadLog } from '../loadLog';
import { afterNextPaint } from '../startup/startOrder';
import { searchPauseLeft } from '../utils/searchTyping';
import { canvasCompilerFor, precompileCanvas } from './canvasCompiler';
import { buildFixRequest } from './fixRequest';
import { FramePool, type FrameSlot } from './framePool';
import { clearRenderMark, markRendering, markSettled } from './renderMark';
import type { RenderMeta } from './renderMeta';

export const COPIED_FOR_MS = 2500;

export interface CanvasFrameOptions {
  code?: string | null;
  meta?: RenderMeta | null;
  /** Address of the frame page. */
  frameSrc: string;
  /**
   * Nothing to show (the editor is open, or no canvas): the canvas's frame page goes, the warm
   * spare stays, so the next canvas renders without a cold page.
   */
  hidden?: boolean;
  /** False until frame pages may load (the page holds them back while it starts up). */
  warm?: boolean;
  /** The canvas was stopped after a hang or crash: it is not run (as if hidden) until this is false. */
  stopped?: boolean;
}

export interface CanvasFrameState {
  /** Goes on the element that holds the frame elements; the hook creates them in it. */
  framesRef: RefObject<HTMLDivElement>;
  /** The visible frame has posted `ready`. */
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
 * How long after the shown canvas has painted (or the canvas was hidden) the next spare page
 * starts loading: its scripts run on this page's main thread, and a frame of the canvas still on
 * its way would wait for them.
 */
export const SPARE_DELAY_MS = 150;

/**
 * The workbench side of the frame protocol: sends `render` for the current code and canvas once
 * the frame is ready (holding only the latest until then) and mirrors what the frame reports.
 * Each canvas renders in a frame page of its own (`FramePool`), taken from a warm spare.
 */
export function useCanvasFrame({ code, meta, frameSrc, hidden = false, warm = true, stopped = false }: CanvasFrameOptions): CanvasFrameState {
  const framesRef = useRef<HTMLDivElement>(null);
  const [ready, setReady] = useState(false);
  const [loadingLibs, setLoadingLibs] = useState<string[]>([]);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);

  // Read by the message listener, which is installed once and never re-created.
  const metaRef = useRef(meta);
  metaRef.current = meta;
  const poolRef = useRef<FramePool | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const spareTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const cancelSparePaint = useRef<(() => void) | null>(null);
  const mounted = useRef(false);
  // Until the first page is asked for, a search being typed holds it back for the canvas it
  // was first held for (below); the retry renders again.
  const firstPageAsked = useRef(false);
  const heldFor = useRef<{ id: string | undefined } | null>(null);
  const [typingRetry, setTypingRetry] = useState(0);

  // The pool lives as long as the holder element; a new address is handed over by an effect.
  const firstSrc = useRef(frameSrc);
  const pool = useCallback((): FramePool | null => {
    if (!poolRef.current && framesRef.current) poolRef.current = new FramePool(framesRef.current, firstSrc.current);
    return poolRef.current;
  }, []);

  const cancelSpare = useCallback(() => {
    cancelSparePaint.current?.();
    cancelSparePaint.current = null;
    clearTimeout(spareTimer.current);
  }, []);
  // The frame page paints with this page: after this page's next paint the canvas is on screen.
  // A canvas shown meanwhile cancels it (`cancelSpare`).
  // While the user types (a search right after choosing a canvas), the spare waits for a pause:
  // its load would hold up their keystrokes.
  const scheduleSpare = useCallback(() => {
    cancelSpare();
    const loadWhenTypingPaused = () => {
      const wait = searchPauseLeft();
      if (wait > 0) spareTimer.current = setTimeout(loadWhenTypingPaused, wait);
      else if (mounted.current) pool()?.ensureSpare();
    };
    cancelSparePaint.current = afterNextPaint(() => {
      cancelSparePaint.current = null;
      spareTimer.current = setTimeout(loadWhenTypingPaused, SPARE_DELAY_MS);
    });
  }, [cancelSpare, pool]);

  // Components are compiled in this page's worker (warm across frame pages), not in the frame.
  const srcRef = useRef(frameSrc);
  srcRef.current = frameSrc;
  const warmRef = useRef(warm);
  warmRef.current = warm;
  // Not before the page may warm up: the worker's start competes with the page's own.
  const compiler = useCallback(() => (warmRef.current ? canvasCompilerFor(srcRef.current) : null), []);

  const post = useCallback((slot: FrameSlot, text: string, compiled: string | null) => {
    // The canvas's storage lives in this page: the frame's own storage would not outlast a
    // restart, since the web view keeps a cross-origin frame's storage for the session only.
    slot.storage.beforeRender(metaRef.current?.id);
    // Until the frame answers, a freeze of the web process is this canvas's doing.
    const current = metaRef.current;
    if (text !== '' && current?.id) markRendering(current.id, current.file);
    else clearRenderMark();
    const message = { type: 'render' as const, code: text, kind: detectCanvasKind(text), storageKey: current?.id };
    postToFrame(slot.element.contentWindow, compiled === null ? message : { ...message, compiled }, slot.targetOrigin);
  }, []);

  const send = useCallback(
    (slot: FrameSlot, text: string) => {
      slot.compiling = null;
      const frameCompiler = text !== '' && detectCanvasKind(text) === 'component' ? compiler() : null;
      const hit = frameCompiler?.cached(text);
      if (!frameCompiler || hit !== undefined) {
        post(slot, text, hit ?? null);
        return;
      }
      const token = {};
      slot.compiling = token;
      void frameCompiler.compile(text).then((compiled) => {
        // Overtaken by a newer send, or the page is gone.
        if (slot.compiling !== token || !slot.element.isConnected) return;
        slot.compiling = null;
        post(slot, text, compiled);
      });
    },
    [compiler, post],
  );

  /** Starts compiling code that waits for its frame page, so it is ready when the page is. */
  const precompile = useCallback((text: string) => {
    if (warmRef.current) precompileCanvas(text, srcRef.current);
  }, []);

  // Layout effects run in the same task as the commit that inserted the frames' holder, and
  // frame elements get their address only after the listener exists: `ready` cannot be missed.
  useLayoutEffect(() => {
    mounted.current = true;
    const onMessage = (event: MessageEvent) => {
      const frames = poolRef.current;
      const slot = frames?.slotOf(event.source);
      if (!frames || !slot) return;
      if (slot.storage.handleMessage(event)) return;
      const message = readFrameToHostMessage(event.data);
      if (!message) return;
      if (message.type === 'ready') {
        slot.storage.pageLoaded();
        slot.ready = true;
        const held = slot.held;
        slot.held = null;
        if (held !== null) send(slot, held);
        if (slot === frames.visible) setReady(true);
        return;
      }
      // A spare page has rendered nothing; it reports only `ready`.
      if (slot !== frames.visible) return;
      switch (message.type) {
        case 'rendered':
          if (slot.canvasKey) markSettled(slot.canvasKey);
          setLoadingLibs([]);
          setErrorText(null);
          scheduleSpare();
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
          if (slot.canvasKey) markSettled(slot.canvasKey);
          setLoadingLibs([]);
          setErrorText(message.message);
          scheduleSpare();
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
      cancelSpare();
    };
  }, [cancelSpare, scheduleSpare, send]);

  useLayoutEffect(() => {
    pool()?.setSrc(frameSrc);
  }, [frameSrc, pool]);

  const canvasId = meta?.id;
  useLayoutEffect(() => {
    const frames = pool();
    if (!frames || !warm) return;
    // The worker loads its compiler now, before a canvas needs it.
    compiler();
    setErrorText(null);
    setLoadingLibs([]);
    setCopied(false);
    clearTimeout(copiedTimer.current);
    if (hidden || stopped) {
      // Nothing shown at the start: the canvas shown next is one the user asked for.
      firstPageAsked.current = true;
      if (frames.visible && !stopped) clearRenderMark();
      frames.retire();
      setReady(false);
      scheduleSpare();
      return;
    }
    // A spare asked for while nothing was shown would load during this render.
    cancelSpare();
    // The first page waits while the user types a search: the canvas the start shows is not one
    // they wait for, and over a large library it comes when the folder is merged, often in the
    // middle of a search, whose keystrokes its load would hold up for a second. A canvas chosen
    // meanwhile is shown at once.
    const held = heldFor.current === null || heldFor.current.id === canvasId;
    const typing = !firstPageAsked.current && held ? searchPauseLeft() : 0;
    if (typing > 0) {
      heldFor.current = { id: canvasId };
      precompile(asText(code));
      const retry = setTimeout(() => setTypingRetry((n) => n + 1), typing);
      return () => clearTimeout(retry);
    }
    firstPageAsked.current = true;
    const { slot, swapped } = frames.frameFor(canvasId);
    if (swapped) setReady(slot.ready);
    const text = asText(code);
    if (slot.ready && slot.element.contentWindow) {
      slot.held = null;
      send(slot, text);
    } else {
      slot.held = text;
      precompile(text);
    }
  }, [code, canvasId, hidden, stopped, warm, frameSrc, typingRetry, pool, scheduleSpare, cancelSpare, send, compiler, precompile]);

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

  return { framesRef, ready, loadingLibs, errorText, copied, copyFixRequest };
}
