import { FOCUS_RING } from '../ui/focusRing';
import { renderErrorHint } from './hints';

export interface ErrorPanelProps {
  errorText: string;
  copied: boolean;
  onCopy: () => void;
}

/** A failed render: what happened, a hint, and a fix request to paste into an AI chat. */
export function ErrorPanel({ errorText, copied, onCopy }: ErrorPanelProps) {
  return (
    <div
      data-testid="canvas-error"
      role="alert"
      className="absolute inset-8 overflow-auto rounded-lg border border-red-300 bg-red-50 p-8"
    >
      <div className="mx-auto flex max-w-[42rem] flex-col gap-3">
        <h2 className="text-lg font-bold text-red-800">Runtime Error</h2>
        <p className="text-sm text-red-700">{renderErrorHint(errorText)}</p>
        <div className="flex flex-wrap items-center gap-3">
          <button
            type="button"
            onClick={onCopy}
            className={`rounded-lg bg-red-600 px-3 py-1.5 text-sm font-semibold text-white transition-colors hover:bg-red-700 ${FOCUS_RING}`}
          >
            {copied ? 'Copied \u2014 paste it into your AI chat' : 'Copy a fix request for your AI'}
          </button>
          <span className="text-xs text-red-700">then send it to ChatGPT, Claude, or Gemini for a corrected version</span>
        </div>
        <pre className="max-h-80 overflow-auto whitespace-pre-wrap break-words rounded-md bg-white/70 p-3 font-mono text-xs text-red-900">
          {errorText}
        </pre>
      </div>
    </div>
  );
}
