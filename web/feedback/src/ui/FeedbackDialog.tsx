import * as Dialog from '@radix-ui/react-dialog';
import { useCallback, useEffect, useRef, useState, type ClipboardEvent, type DragEvent } from 'react';
import { MAX_SCREENSHOTS } from '../adapters/screenshots';
import type { FeedbackFormState, HighlightedElement } from '../provider/submission';
import { useFeedback } from '../provider/useFeedback';
import { FeedbackForm } from './FeedbackForm';
import { fileProblem, readAsDataUrl, READ_FAILED, TOO_MANY } from './imageFiles';
import { LimitScreen } from './LimitScreen';
import { startElementPicker } from './elementPicker';
import { capturePage } from './screenshot';
import { startingForm, EMPTY_FORM } from './formState';
import { UpdatesView } from './UpdatesView';
import { WidgetErrorBoundary } from './WidgetErrorBoundary';

const PANEL_KEYFRAMES = `
@keyframes dialogSlideUp { from { opacity: 0; transform: translate(-50%, -48%) scale(0.96); } to { opacity: 1; transform: translate(-50%, -50%) scale(1); } }
@keyframes dialogSlideInBottom { from { transform: translateY(100%); } to { transform: translateY(0); } }`;

const SHEET_BELOW_PX = 768;

interface Props {
  portalContainer?: HTMLElement | null;
}

export function FeedbackDialog(props: Props) {
  return (
    <WidgetErrorBoundary>
      <DialogFrame {...props} />
    </WidgetErrorBoundary>
  );
}

function DialogFrame({ portalContainer }: Props) {
  const feedback = useFeedback();
  const { isOpen, initialFormState, close, config, isLimitReached, planStatus, showNotifications, submit, isSubmitting } = feedback;
  const [form, setForm] = useState<FeedbackFormState>(EMPTY_FORM);
  const [picking, setPicking] = useState(false);
  const [capturing, setCapturing] = useState(false);
  const [picked, setPicked] = useState<HighlightedElement | null>(null);
  const [uploadError, setUploadError] = useState<string | null>(null);
  const capturingRef = useRef(false);
  const stopPicker = useRef<(() => void) | null>(null);
  const formRef = useRef(form);
  formRef.current = form;

  const addScreenshot = useCallback((shot: string) => {
    setForm((current) => {
      if (current.screenshots.length >= MAX_SCREENSHOTS) {
        setUploadError(TOO_MANY);
        return current;
      }
      return { ...current, screenshots: [...current.screenshots, shot], includeScreenshot: true };
    });
  }, []);

  const captureScreenshot = useCallback(async () => {
    if (capturingRef.current) return;
    if (formRef.current.screenshots.length >= MAX_SCREENSHOTS) {
      setUploadError(TOO_MANY);
      return;
    }
    capturingRef.current = true;
    setCapturing(true);
    try {
      const shot = await capturePage();
      if (shot) addScreenshot(shot);
    } finally {
      capturingRef.current = false;
      setCapturing(false);
    }
  }, [addScreenshot]);

  // Each opening (or new initial values while open) starts the form again.
  useEffect(() => {
    if (!isOpen) return;
    const start = startingForm(initialFormState);
    setForm(start);
    setPicked(null);
    setUploadError(null);
    if (config.autoScreenshot === false || start.screenshots.length > 0) return;
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => void captureScreenshot());
    });
    return () => cancelAnimationFrame(frame);
  }, [isOpen, initialFormState, config.autoScreenshot, captureScreenshot]);

  // Closing ends picking.
  useEffect(() => {
    if (!isOpen) stopPicker.current?.();
  }, [isOpen]);
  useEffect(() => () => stopPicker.current?.(), []);

  const startPicking = useCallback(() => {
    stopPicker.current?.();
    setPicking(true);
    // The modal dialog keeps the pointer from the page; the page must have it while picking.
    const body = document.body;
    const locked = body.style.pointerEvents;
    body.style.pointerEvents = 'auto';
    stopPicker.current = startElementPicker((element) => {
      stopPicker.current = null;
      if (body.style.pointerEvents === 'auto') body.style.pointerEvents = locked;
      setPicking(false);
      if (element) setPicked(element);
    });
  }, []);

  const addFiles = useCallback(
    async (files: File[]) => {
      setUploadError(null);
      const file = files[0];
      if (!file) return;
      const problem = fileProblem(file, formRef.current.screenshots.length);
      if (problem) {
        setUploadError(problem);
        return;
      }
      try {
        addScreenshot(await readAsDataUrl(file));
      } catch {
        setUploadError(READ_FAILED);
      }
    },
    [addScreenshot],
  );

  const onPaste = (event: ClipboardEvent) => {
    const files = Array.from(event.clipboardData.files);
    if (files.length === 0) return;
    event.preventDefault();
    void addFiles(files);
  };
  const onDrop = (event: DragEvent) => {
    if (event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    void addFiles(Array.from(event.dataTransfer.files));
  };

  const onSend = () => {
    if (isSubmitting) return;
    const current = formRef.current;
    void submit({ ...current, email: current.includeEmail ? current.email : undefined }, current.includeScreenshot ? current.screenshots : [], picked);
  };

  const sheet = typeof window !== 'undefined' && window.innerWidth < SHEET_BELOW_PX;
  const pickingClass = picking ? ' cvf-picking' : '';
  const keepOpenWhilePicking = (event: Event) => {
    if (picking) event.preventDefault();
  };

  let body;
  if (isLimitReached && planStatus && planStatus.tickets_limit > 0) body = <LimitScreen planStatus={planStatus} onClose={close} />;
  else if (showNotifications) body = <UpdatesView />;
  else
    body = (
      <FeedbackForm
        form={form}
        setForm={setForm}
        capturing={capturing}
        picked={picked}
        uploadError={uploadError}
        onCapture={() => void captureScreenshot()}
        onPick={startPicking}
        onClearPicked={() => setPicked(null)}
        onFiles={(files) => void addFiles(files)}
        onSend={onSend}
      />
    );

  return (
    <Dialog.Root open={isOpen} onOpenChange={(open) => !open && close()}>
      <Dialog.Portal container={portalContainer ?? undefined}>
        <Dialog.Overlay className={`cvf-overlay${pickingClass}`} data-html2canvas-ignore="true" data-corvel-dialog-overlay="true" />
        <Dialog.Content
          className={`cvf-panel ${sheet ? 'cvf-panel-sheet' : 'cvf-panel-centered'}${pickingClass}`}
          data-html2canvas-ignore="true"
          data-corvel-dialog-content="true"
          data-corvel-feedback="true"
          onPointerDownOutside={keepOpenWhilePicking}
          onInteractOutside={keepOpenWhilePicking}
          onFocusOutside={keepOpenWhilePicking}
          onEscapeKeyDown={(event) => {
            if (!picking) return;
            event.preventDefault();
            stopPicker.current?.();
          }}
          onPaste={onPaste}
          onDragOver={(event) => event.preventDefault()}
          onDrop={onDrop}
        >
          <style>{PANEL_KEYFRAMES}</style>
          <div className="cvf-header">
            <Dialog.Title className="cvf-title">Feedback</Dialog.Title>
            {config.showBranding && (
              <a className="cvf-brand-link" href="https://corvel.dev" target="_blank" rel="noopener noreferrer" tabIndex={-1}>
                by Corvel
              </a>
            )}
          </div>
          <Dialog.Description className="cvf-sr-only">Provide feedback, report a bug or request a feature about this page.</Dialog.Description>
          <Dialog.Close className="cvf-close" aria-label="Close">×</Dialog.Close>
          <div className="cvf-body">{body}</div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
