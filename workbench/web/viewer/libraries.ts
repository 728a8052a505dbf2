// Runs in the viewer's head right after the local library copies: each one that did not load is
// written in from the script CDN, in order, so the page's scripts still find React, ReactDOM and
// Babel. Babel stays pinned: a later major emits imports that the page's function cannot run.
import { SCRIPT_CDN_BASE_URL } from '@quillo/common/settings';

export const CDN_LIBRARIES: ReadonlyArray<[global: string, path: string]> = [
  ['React', '/react@18/umd/react.development.js'],
  ['ReactDOM', '/react-dom@18/umd/react-dom.development.js'],
  ['Babel', '/@babel/standalone@7.29.7/babel.min.js'],
];

const globals = window as unknown as Record<string, unknown>;
for (const [name, path] of CDN_LIBRARIES) {
  // document.write keeps the written scripts parser-blocking and in order.
  if (!globals[name]) document.write(`<script src="${encodeURI(SCRIPT_CDN_BASE_URL + path)}"></script>`);
}
