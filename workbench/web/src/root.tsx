import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { WorkspaceShell } from './app';
import { DeferredFeedbackWidget } from './feedback/DeferredFeedbackWidget';
import { earlyFolderReadSettled } from './startup/earlyFolderRead';

/** How long the first render waits for the folder's list when browser storage holds none. */
const LIST_WAIT_MS = 500;

void earlyFolderReadSettled(LIST_WAIT_MS).then(() => {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <WorkspaceShell />
      <DeferredFeedbackWidget />
    </StrictMode>,
  );
});
