// The packaged app's canvas pipeline: the shared component pipeline with the options of a page
// that renders the canvas itself, and the page globals that canvas code and the chart and icon
// bundles read. Canvas, libraries and page share the page's one React.
import React from 'react';
import * as ReactDOM from 'react-dom';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { createPipeline, pagePipelineOptions, type Pipeline } from '@quillo/common/pipeline/index';
import type { ReactLike } from '@quillo/common/pipeline/reactTypes';

type Globals = Record<string, unknown>;

/** As soon as the page's script runs: React under both names, the full ReactDOM module. */
export function setCanvasGlobals(win: Window = window): void {
  const globals = win as unknown as Globals;
  globals.React = React;
  // The icon bundle reads the lower-case global when it starts.
  globals.react = React;
  globals.ReactDOM = ReactDOM;
}

/**
 * At the page's start: the global `ReactDOM` becomes the client entry only, so canvas code that
 * reads the global finds `createRoot` and `hydrateRoot`; `require("react-dom")` still gives the
 * full module.
 */
export function narrowReactDomGlobal(win: Window = window): void {
  (win as unknown as Globals).ReactDOM = { createRoot, hydrateRoot };
}

let pipeline: Pipeline | null = null;

export function runtimePipeline(): Pipeline {
  pipeline ??= createPipeline(pagePipelineOptions({ React: React as unknown as ReactLike, reactDom: ReactDOM }));
  return pipeline;
}
