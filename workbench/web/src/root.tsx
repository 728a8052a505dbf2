import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { FeedbackButton, FeedbackDialog, FeedbackProvider } from '@quillo/feedback';
import { WorkspaceShell } from './app';
import { workbenchFeedbackConfig } from './feedback/feedbackConfig';

const feedbackConfig = workbenchFeedbackConfig();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <FeedbackProvider config={feedbackConfig}>
      <WorkspaceShell />
      <FeedbackButton />
      <FeedbackDialog />
    </FeedbackProvider>
  </StrictMode>,
);
