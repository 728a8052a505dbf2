/**
 * The page's actions: one row per thing a user can do from the top bar, a key or a menu. The
 * top bar (`TopBar`), the window-wide key handler (`usePageShortcuts`) and the menus all read
 * this table, so a label, a shortcut or the rule that disables an action is written once.
 *
 * Adding an action (for example Share, Print, Export PNG/PDF, Package, Settings, Help):
 * 1. Add its id to `PageActionId` and a row to `PAGE_ACTIONS`: its label (and the accessible
 *    name and tip when they differ), `enabled` over the `PageActionContext` (add the fields the
 *    rule needs there and fill them where the page shell builds the context), where it shows
 *    (`placement`), its `shortcut` if it has one, and the analytics `event` with the roads that
 *    send it (a button may send an event that its key does not).
 * 2. Give the page shell's `handlers` an entry for the id: what the action does. TypeScript
 *    refuses a table row without a handler.
 * Rows are in display order; the top bar shows the `topBar` rows left to right.
 */
import type { AnalyticsEventName } from '../analytics/events';

export type LaunchActionId = `launch${'1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9' | '0'}`;
export type PageActionId =
  | 'load'
  | 'new'
  | 'edit'
  | 'paste'
  | 'share'
  | 'print'
  | 'exportPng'
  | 'exportPdf'
  | 'settings'
  | 'open'
  | 'build'
  | 'cancelBuild'
  | LaunchActionId;

/** What the enabled rules read: the page's state at the moment of asking. */
export interface PageActionContext {
  /** The editor is open. */
  editing: boolean;
  /** A canvas is shown. */
  hasActive: boolean;
  /** The renderer area shows a canvas (the active one or a guest preview) to print or export. */
  canExport: boolean;
  /** An installer build is running. */
  building: boolean;
  /** The quick-launch slots: a canvas id or null each. */
  quickLaunch: readonly (string | null)[];
}

/** Where an action was started from; analytics events name the roads that send them. */
export type PageActionRoad = 'button' | 'shortcut' | 'menu';

export interface PageShortcut {
  /** `KeyboardEvent.key`, lower-case for letters. */
  key: string;
  /** Ctrl, or Cmd on a Mac keyboard. */
  mod: boolean;
  /** Shift may be held too (without it, the key with Shift is not this shortcut). */
  shiftAllowed?: boolean;
  /** Taken inside text fields too (otherwise a text field keeps its own meaning of the key). */
  inTextFields?: boolean;
  /** How the shortcut is written in tips and menus. */
  text: string;
}

export interface PageAction {
  id: PageActionId;
  label: string;
  /** The accessible name when it differs from the label. */
  ariaLabel?: string;
  /** The tip shown on hover. */
  title?: string;
  enabled(context: PageActionContext): boolean;
  placement: readonly ('topBar' | 'menu')[];
  /** Shown as an icon button (after a divider for the first one) instead of a text button. */
  icon?: boolean;
  shortcut: PageShortcut | null;
  /** The event sent when the action runs from one of `from`; the action's own code sends others. */
  event: { name: AnalyticsEventName; from: readonly PageActionRoad[] } | null;
}

export const PAGE_ACTIONS: readonly PageAction[] = [
  {
    id: 'load',
    label: 'Load',
    enabled: ({ editing }) => !editing,
    placement: ['topBar'],
    shortcut: null,
    event: null,
  },
  {
    id: 'new',
    label: 'New',
    enabled: ({ editing }) => !editing,
    placement: ['topBar'],
    shortcut: null,
    event: null,
  },
  {
    id: 'edit',
    label: 'Edit',
    ariaLabel: 'Edit canvas code',
    title: 'Edit code',
    enabled: ({ editing, hasActive }) => hasActive && !editing,
    placement: ['topBar'],
    shortcut: null,
    event: null,
  },
  {
    // The clipboard's text in a new editor; over a shown canvas Ctrl+V is the canvas's own.
    id: 'paste',
    label: 'Paste',
    enabled: ({ editing, hasActive }) => !hasActive && !editing,
    placement: [],
    shortcut: { key: 'v', mod: true, shiftAllowed: true, text: 'Ctrl+V' },
    event: null,
  },
  {
    id: 'share',
    label: 'Share',
    title: 'Share',
    enabled: ({ editing, hasActive }) => hasActive && !editing,
    placement: ['topBar'],
    icon: true,
    shortcut: null,
    event: { name: 'share_opened', from: ['button'] },
  },
  {
    id: 'print',
    label: 'Print',
    title: 'Print',
    enabled: ({ editing, canExport }) => canExport && !editing,
    placement: ['topBar'],
    icon: true,
    shortcut: null,
    event: null,
  },
  {
    // Its event is sent by the export itself, which the share dialog starts too.
    id: 'exportPng',
    label: 'Export PNG',
    title: 'Export PNG',
    enabled: ({ editing, canExport }) => canExport && !editing,
    placement: ['topBar'],
    icon: true,
    shortcut: null,
    event: null,
  },
  {
    id: 'exportPdf',
    label: 'Export PDF',
    title: 'Export PDF',
    enabled: ({ editing, canExport }) => canExport && !editing,
    placement: ['topBar'],
    icon: true,
    shortcut: null,
    event: null,
  },
  {
    // The top bar's last icon, right before the help menu.
    id: 'settings',
    label: 'Settings',
    title: 'Settings',
    enabled: () => true,
    placement: ['topBar'],
    icon: true,
    shortcut: null,
    event: null,
  },
  {
    // The Load road by key, only over the empty start area.
    id: 'open',
    label: 'Open',
    enabled: ({ editing, hasActive }) => !hasActive && !editing,
    placement: [],
    shortcut: { key: 'o', mod: true, text: 'Ctrl+O' },
    event: null,
  },
  {
    // Taken whenever a canvas is shown; the handler builds only valid settings. The panel's
    // button sends the started event, the key does not.
    id: 'build',
    label: 'Build installer',
    enabled: ({ editing, hasActive, building }) => hasActive && !editing && !building,
    placement: [],
    shortcut: { key: 'b', mod: true, shiftAllowed: true, text: 'Ctrl+B' },
    event: null,
  },
  {
    id: 'cancelBuild',
    label: 'Cancel build',
    enabled: ({ building }) => building,
    placement: [],
    shortcut: { key: 'escape', mod: false, shiftAllowed: true, text: 'Esc' },
    event: null,
  },
  ...(['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'] as const).map(
    (digit): PageAction => ({
      id: `launch${digit}`,
      label: `Quick launch ${digit}`,
      // The key stays the system's while its slot is empty.
      enabled: ({ editing, quickLaunch }) => !editing && Boolean(quickLaunch[digit === '0' ? 9 : Number(digit) - 1]),
      placement: [],
      shortcut: { key: digit, mod: true, text: `Ctrl+${digit}` },
      event: null,
    }),
  ),
];

export type PageActionHandlers = Record<PageActionId, () => void>;

export function pageAction(id: PageActionId): PageAction {
  const action = PAGE_ACTIONS.find((row) => row.id === id);
  if (!action) throw new Error(`no page action ${id}`);
  return action;
}

export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = (target as HTMLInputElement).type;
  return !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image'].includes(type);
}

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'target'>;

export function matchesShortcut(shortcut: PageShortcut, event: KeyLike): boolean {
  if (event.altKey || (event.shiftKey && !shortcut.shiftAllowed)) return false;
  if (shortcut.mod !== (event.ctrlKey || event.metaKey)) return false;
  if (event.key.toLowerCase() !== shortcut.key) return false;
  return shortcut.inTextFields === true || !isTextField(event.target);
}

/** The enabled action whose shortcut the key event is, if any. */
export function actionForKey(event: KeyLike, context: PageActionContext): PageAction | null {
  return PAGE_ACTIONS.find((action) => action.shortcut !== null && matchesShortcut(action.shortcut, event) && action.enabled(context)) ?? null;
}

/** Runs an action from a road: nothing when it is disabled; its event when that road sends one. */
export function runPageAction(
  action: PageAction,
  road: PageActionRoad,
  context: PageActionContext,
  handlers: PageActionHandlers,
  track: (name: AnalyticsEventName) => void,
): boolean {
  if (!action.enabled(context)) return false;
  if (action.event && action.event.from.includes(road)) track(action.event.name);
  handlers[action.id]();
  return true;
}
