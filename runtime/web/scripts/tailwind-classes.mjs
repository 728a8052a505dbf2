// The packaged app's fixed utility classes, written as a table of class families and expanded
// here into the plain class names Tailwind is asked to generate (its safelist). Canvas code
// can use exactly these: no variants, no arbitrary values; a class outside the list does nothing.

const SPACING = ['0', 'px', '0.5', '1', '1.5', '2', '2.5', '3', '3.5', '4', '5', '6', '7', '8', '9', '10', '11', '12',
  '14', '16', '20', '24', '28', '32', '36', '40', '44', '48', '52', '56', '60', '64', '72', '80', '96'];
const FRACTIONS = ['1/2', '1/3', '2/3', '1/4', '2/4', '3/4', '1/5', '2/5', '3/5', '4/5', '1/6', '5/6'];
const PALETTES = ['slate', 'gray', 'zinc', 'neutral', 'stone', 'red', 'orange', 'amber', 'yellow', 'lime', 'green',
  'emerald', 'teal', 'cyan', 'sky', 'blue', 'indigo', 'violet', 'purple', 'fuchsia', 'pink', 'rose'];
const SHADES = ['50', '100', '200', '300', '400', '500', '600', '700', '800', '900', '950'];
const PLAIN_COLOURS = ['black', 'white', 'transparent', 'current', 'inherit'];
const OPACITY = ['5', '10', '20', '25', '30', '40', '50', '60', '70', '75', '80', '90', '95', '100'];
const SIZES = ['none', 'sm', 'md', 'lg', 'xl', '2xl', '3xl'];

const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String(from + i));
const PALETTE_SHADES = PALETTES.flatMap((p) => SHADES.map((s) => `${p}-${s}`));

/** prefix "" gives the values themselves; a value "" gives the bare prefix. */
const family = (prefixes, values) =>
  prefixes.flatMap((p) => values.map((v) => (v === '' ? p : p === '' ? v : `${p}-${v}`)));

export const CLASS_TABLE = {
  'display and position': family([''], ['sr-only', 'not-sr-only', 'pointer-events-none', 'pointer-events-auto',
    'visible', 'invisible', 'collapse', 'static', 'fixed', 'absolute', 'relative', 'sticky', 'isolate',
    'isolation-auto', 'block', 'inline-block', 'inline', 'flex', 'inline-flex', 'table', 'inline-table',
    'table-caption', 'table-cell', 'table-column', 'table-column-group', 'table-footer-group',
    'table-header-group', 'table-row-group', 'table-row', 'flow-root', 'grid', 'inline-grid', 'contents', 'hidden']),
  inset: family(['inset', 'inset-x', 'inset-y', 'top', 'right', 'bottom', 'left', 'start', 'end'], [...SPACING, 'auto', 'full']),
  z: family(['z'], ['0', '10', '20', '30', '40', '50', 'auto']),
  order: family(['order'], [...range(1, 12), 'first', 'last', 'none']),
  grid: [
    ...family(['grid-cols'], [...range(1, 12), 'none']),
    ...family(['grid-rows'], [...range(1, 6), 'none']),
    ...family(['col-span', 'row-span'], [...range(1, 12), 'full']),
    ...family(['col-start', 'col-end', 'row-start', 'row-end'], [...range(1, 12), 'auto']),
  ],
  margin: [
    ...family(['m', 'mx', 'my', 'mt', 'mr', 'mb', 'ml', 'ms', 'me'], [...SPACING, 'auto']),
    ...family(['-m', '-mx', '-my', '-mt', '-mr', '-mb', '-ml', '-ms', '-me'], SPACING),
  ],
  padding: family(['p', 'px', 'py', 'pt', 'pr', 'pb', 'pl', 'ps', 'pe'], SPACING),
  gaps: family(['gap', 'gap-x', 'gap-y', 'space-x', 'space-y'], SPACING),
  'width and height': family(['w', 'h'], [...SPACING, ...FRACTIONS, 'auto', 'full', 'screen', 'fit', 'min', 'max']),
  size: family(['size'], [...SPACING, 'auto', 'full', 'fit', 'min', 'max']),
  'min sizes': [
    ...family(['min-w'], [...SPACING, 'full', 'fit', 'min', 'max']),
    ...family(['min-h'], [...SPACING, 'full', 'fit', 'min', 'max', 'screen']),
  ],
  'max sizes': [
    ...family(['max-w'], [...SPACING, 'none', 'full', 'fit', 'min', 'max', 'xs', 'sm', 'md', 'lg', 'xl',
      '2xl', '3xl', '4xl', '5xl', '6xl', '7xl', 'prose']),
    ...family(['max-h'], [...SPACING, 'none', 'full', 'fit', 'min', 'max', 'screen']),
  ],
  aspect: family(['aspect'], ['auto', 'square', 'video']),
  flex: family([''], ['flex-1', 'flex-auto', 'flex-initial', 'flex-none', 'flex-row', 'flex-row-reverse', 'flex-col',
    'flex-col-reverse', 'flex-wrap', 'flex-wrap-reverse', 'flex-nowrap', 'grow-0', 'shrink-0']),
  alignment: [
    ...family(['justify'], ['start', 'end', 'center', 'between', 'around', 'evenly', 'stretch']),
    ...family(['content', 'place-content'], ['start', 'end', 'center', 'between', 'around', 'evenly', 'stretch', 'baseline']),
    ...family(['items', 'place-items'], ['start', 'end', 'center', 'baseline', 'stretch']),
    ...family(['self'], ['auto', 'start', 'end', 'center', 'stretch', 'baseline']),
    ...family(['place-self'], ['auto', 'start', 'end', 'center', 'stretch']),
  ],
  overflow: [
    ...family(['overflow', 'overflow-x', 'overflow-y'], ['auto', 'hidden', 'clip', 'visible', 'scroll']),
    ...family(['overscroll', 'overscroll-x', 'overscroll-y'], ['auto', 'contain', 'none']),
  ],
  text: [
    'truncate',
    ...family(['whitespace'], ['normal', 'nowrap', 'pre', 'pre-line', 'pre-wrap']),
    ...family(['break'], ['normal', 'words', 'all', 'keep']),
    ...family(['text'], ['left', 'center', 'right', 'justify', 'start', 'end']),
    ...family(['text'], ['xs', 'sm', 'base', 'lg', 'xl', '2xl', '3xl', '4xl', '5xl', '6xl', '7xl', '8xl', '9xl']),
    ...family(['font'], ['sans', 'serif', 'mono', 'thin', 'extralight', 'light', 'normal', 'medium', 'semibold',
      'bold', 'extrabold', 'black']),
    'uppercase', 'lowercase', 'capitalize', 'normal-case', 'italic', 'not-italic',
    ...family(['leading'], [...range(3, 10), 'none', 'tight', 'snug', 'normal', 'relaxed', 'loose']),
    ...family(['tracking'], ['tighter', 'tight', 'normal', 'wide', 'wider', 'widest']),
    'underline', 'line-through', 'no-underline', 'antialiased', 'subpixel-antialiased',
    ...family(['list'], ['inside', 'outside', 'disc', 'decimal', 'none']),
  ],
  borders: [
    ...family(['rounded', 'rounded-t', 'rounded-r', 'rounded-b', 'rounded-l', 'rounded-tl', 'rounded-tr', 'rounded-br', 'rounded-bl'],
      ['', 'none', 'sm', 'md', 'lg', 'xl', '2xl', '3xl', 'full']),
    ...family(['border', 'border-x', 'border-y', 'border-t', 'border-r', 'border-b', 'border-l'], ['', '0', '2', '4', '8']),
    ...family(['border'], ['solid', 'dashed', 'dotted', 'double', 'hidden', 'none']),
  ],
  'colours with opacity': family(['bg', 'text', 'border', 'ring', 'divide'], [
    ...PLAIN_COLOURS, ...PALETTE_SHADES, ...PALETTE_SHADES.flatMap((c) => OPACITY.map((o) => `${c}/${o}`)),
  ]),
  'colours without opacity': [
    ...family(['fill', 'stroke', 'decoration', 'placeholder', 'caret', 'accent', 'outline'], [...PLAIN_COLOURS, ...PALETTE_SHADES]),
    ...family(['from', 'via', 'to', 'shadow'], PALETTE_SHADES),
  ],
  effects: [
    ...family(['shadow'], ['', 'sm', 'md', 'lg', 'xl', '2xl', 'inner', 'none']),
    ...family(['opacity'], ['0', ...OPACITY]),
    ...family(['ring'], ['', '0', '1', '2', '4', '8', 'inset']),
    ...family(['blur', 'backdrop-blur'], ['', ...SIZES]),
    'filter', 'transform',
  ],
  motion: [
    ...family(['transition'], ['', 'all', 'colors', 'opacity', 'shadow', 'transform', 'none']),
    ...family(['duration'], ['75', '100', '150', '200', '300', '500', '700', '1000']),
    ...family(['ease'], ['linear', 'in', 'out', 'in-out']),
    ...family(['animate'], ['spin', 'ping', 'pulse', 'bounce', 'none']),
  ],
  'interaction and media': [
    ...family(['cursor'], ['auto', 'default', 'pointer', 'wait', 'text', 'move', 'help', 'not-allowed', 'none', 'grab',
      'grabbing', 'crosshair', 'zoom-in', 'zoom-out']),
    ...family(['select'], ['none', 'text', 'all', 'auto']),
    'appearance-none',
    ...family(['object'], ['contain', 'cover', 'fill', 'none', 'scale-down', 'bottom', 'center', 'left', 'left-bottom',
      'left-top', 'right', 'right-bottom', 'right-top', 'top']),
  ],
};

/** Every class of the table, once each, in table order. */
export function runtimeClassList() {
  return [...new Set(Object.values(CLASS_TABLE).flat())];
}
