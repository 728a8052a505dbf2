import cn from 'classnames';
import { MAKER_WEB_ADDRESS } from '@quillo/common/settings';
import logoUrl from '../assets/logo.svg';
import { FOCUS_RING } from '../ui/focusRing';
import { ExportPdfIcon, ExportPngIcon, PrintIcon, ShareIcon } from './TopBarIcons';

export interface TopBarProps {
  editing: boolean;
  hasActive: boolean;
  onLoad(): void;
  onNew(): void;
  onEdit(): void;
  /** A canvas (the active one or a guest preview) shows and can be printed or exported. */
  canExport: boolean;
  onShare(): void;
  onPrint(): void;
  onExportPng(): void;
  onExportPdf(): void;
}

const ICON_BUTTON = 'flex h-8 w-8 items-center justify-center rounded-lg text-ink-soft transition-colors enabled:hover:text-primary';

function IconButton({ label, disabled, onClick, children }: { label: string; disabled: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button type="button" aria-label={label} title={label} disabled={disabled} onClick={onClick} className={cn(ICON_BUTTON, DISABLED, FOCUS_RING)}>
      {children}
    </button>
  );
}

const DISABLED = 'disabled:cursor-not-allowed disabled:opacity-40';

export function TopBar({ editing, hasActive, onLoad, onNew, onEdit, canExport, onShare, onPrint, onExportPng, onExportPdf }: TopBarProps) {
  return (
    <nav aria-label="App actions" className="flex h-12 shrink-0 items-center justify-between gap-3 border-b border-edge bg-surface-container px-4">
      <div className="flex min-w-0 items-center gap-2">
        <img src={logoUrl} alt="" width={20} height={20} className="h-5 w-5 shrink-0" />
        <span className="truncate text-sm font-semibold text-ink">ZOQ Apps by {MAKER_WEB_ADDRESS}</span>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <button
          type="button"
          disabled={editing}
          onClick={onLoad}
          className={cn('h-8 rounded-lg bg-primary px-3 text-sm font-semibold text-white transition-colors enabled:hover:bg-primary-hover', DISABLED, FOCUS_RING)}
        >
          Load
        </button>
        <button
          type="button"
          disabled={editing}
          onClick={onNew}
          className={cn('h-8 rounded-lg border border-edge px-3 text-sm font-medium text-ink-soft transition-colors enabled:hover:bg-surface-low', DISABLED, FOCUS_RING)}
        >
          New
        </button>
        <button
          type="button"
          aria-label="Edit canvas code"
          title="Edit code"
          disabled={!hasActive || editing}
          onClick={onEdit}
          className={cn('h-8 rounded-lg border border-edge px-3 text-sm font-medium text-ink-soft transition-colors enabled:hover:bg-surface-low', DISABLED, FOCUS_RING)}
        >
          Edit
        </button>
        <span aria-hidden="true" className="mx-1 h-5 w-px bg-edge" />
        <IconButton label="Share" disabled={!hasActive || editing} onClick={onShare}>
          <ShareIcon size={16} />
        </IconButton>
        <IconButton label="Print" disabled={!canExport || editing} onClick={onPrint}>
          <PrintIcon size={16} />
        </IconButton>
        <IconButton label="Export PNG" disabled={!canExport || editing} onClick={onExportPng}>
          <ExportPngIcon size={16} />
        </IconButton>
        <IconButton label="Export PDF" disabled={!canExport || editing} onClick={onExportPdf}>
          <ExportPdfIcon />
        </IconButton>
      </div>
    </nav>
  );
}
