// A small canvas that a frame page renders a few times, out of sight, before its first real
// canvas: the first render in a page is several times slower than later ones (React, the chart and
// icon libraries and the utility-CSS generator run cold, and nothing has been laid out yet), and a
// spare page that has done it shows the user's canvas at warm speed.
import type { ReactLike } from './reactTypes';

type Resolve = (name: string) => unknown;
type Components = Record<string, unknown>;

/**
 * How often a frame page renders the sample before its first canvas. The first render is cold
 * (hundreds of ms); the next ones take 20-40 ms each, and the engine's compilers warm up the library
 * code that every canvas runs over the first few (a canvas rendered after five of them took some
 * 10 ms less than after one; more gained nothing measurable).
 */
export const WARM_UP_RENDERS = 5;

const WARM_UP_DATA = [3, 7, 4, 9, 6].map((value, i) => ({ name: `p${i}`, value }));

/** The warm-up component, built from the frame's own libraries and shims. */
export function warmUpComponent(React: ReactLike, resolve: Resolve): () => unknown {
  const h = React.createElement.bind(React);
  const charts = (resolve('recharts') ?? {}) as Components;
  const icons = (resolve('lucide-react') ?? {}) as Components;
  const ui = (resolve('@/components/ui/card') ?? {}) as Components;
  const part = (from: Components, name: string, fallback = 'div') => from[name] ?? fallback;
  const [Chart, Line, XAxis, YAxis, Grid, Tip] = ['LineChart', 'Line', 'XAxis', 'YAxis', 'CartesianGrid', 'Tooltip'].map((name) => part(charts, name));
  const [Card, Button] = [part(ui, 'Card'), part(ui, 'Button', 'button')];
  const icon = (name: string) => part(icons, name, 'span');
  return function WarmUpCanvas() {
    return h(
      'div',
      { className: 'p-4 space-y-4 bg-background text-foreground' },
      h(
        'header',
        { className: 'flex items-center justify-between gap-2' },
        h('h1', { className: 'text-xl font-semibold' }, 'Warm-up'),
        h(Button, { className: 'px-3 py-2 rounded-md border text-sm hover:bg-muted' }, h(icon('Search'), { className: 'h-4 w-4' })),
      ),
      h(
        Card,
        { className: 'grid grid-cols-3 gap-4 rounded-lg border p-4 shadow-sm' },
        ...['TrendingUp', 'TrendingDown', 'Minus'].map((name) => h(icon(name), { key: name, className: 'h-4 w-4 text-muted-foreground' })),
      ),
      h(
        Chart,
        { width: 240, height: 120, data: WARM_UP_DATA },
        h(Grid, { strokeDasharray: '3 3' }),
        h(XAxis, { dataKey: 'name' }),
        h(YAxis, null),
        h(Tip, null),
        h(Line, { type: 'monotone', dataKey: 'value' }),
      ),
    );
  };
}
