// The packaged app's page. Order matters: the canvas globals first (the chart and icon bundles
// and canvas code read them), then the data APIs, then the page.
import { narrowReactDomGlobal, setCanvasGlobals } from './utils/runtimeDependencies';
import { createRoot } from 'react-dom/client';
import { installQuilloStorage } from '@quillo/common/storage/quilloStorage';
import { App } from './App';
import { installSharedApi } from './sharedApi';
import { utilityStyles } from './pageUtilityStyles';
import { pageCompiledEntry } from './compiledCanvas';

setCanvasGlobals();

function start(): void {
  // The utility table and the canvas compiled at an earlier start load beside the rest of the
  // start; the canvas waits for both.
  void utilityStyles();
  void pageCompiledEntry();
  narrowReactDomGlobal();
  installQuilloStorage('app');
  installSharedApi();
  createRoot(document.getElementById('root')!).render(<App />);
}

start();
