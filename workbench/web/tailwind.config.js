import { fileURLToPath } from 'node:url';

const here = (p) => fileURLToPath(new URL(p, import.meta.url));

/** The workbench's look: colour tokens, shadows, motion and type stacks. */
export default {
  // Absolute, so a build started from any folder finds the classes in use.
  content: [here('./index.html'), here('./src/**/*.{ts,tsx}')],
  theme: {
    extend: {
      colors: {
        primary: { DEFAULT: '#ae3027', hover: '#8c1713', wash: '#ffe9e6' },
        surface: { DEFAULT: '#fbf9f6', low: '#f5f3f0', container: '#efeeeb' },
        ink: { DEFAULT: '#1b1c1a', soft: '#59413e' },
        pencil: '#8c716d',
        edge: '#e2dcd6',
        error: { DEFAULT: '#ba1a1a', ink: '#93000a', wash: '#fff0ee' },
        teal: { DEFAULT: '#006b55', ink: '#00513f', wash: '#d3f5ec' },
      },
      boxShadow: {
        card: '0 1px 3px 0 #59413e0f, 0 1px 2px -1px #59413e0d',
        popover: '0 10px 24px -6px #59413e29',
      },
      fontFamily: {
        // Inter ships with the page; the generic family covers glyphs it lacks. Every other name
        // in a stack is looked up in the system's fonts for each size and weight the first time
        // the page is styled: a long stack of names this system does not have cost the first
        // paint over 100 ms.
        sans: ['Inter', 'sans-serif'],
        mono: ['ui-monospace', 'SFMono-Regular', 'Menlo', 'Monaco', 'Consolas', 'Liberation Mono', 'Courier New', 'monospace'],
      },
      transitionDuration: { DEFAULT: '150ms' },
      keyframes: {
        'shrink-bar': { from: { transform: 'scaleX(1)' }, to: { transform: 'scaleX(0)' } },
      },
      animation: {
        'shrink-bar': 'shrink-bar 3s linear 1 forwards',
        pulse: 'pulse 2s cubic-bezier(0.4, 0, 0.6, 1) infinite',
      },
    },
  },
  plugins: [],
  // The utilities' variable defaults (some 50) go only on the elements whose classes use them,
  // not on every element and its ::before and ::after: a full restyle of the page costs a third
  // less, the start's first one included.
  experimental: { optimizeUniversalDefaults: true },
};
