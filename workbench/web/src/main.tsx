import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { FeedbackButton, FeedbackDialog, FeedbackProvider } from '@quillo/feedback';
import '@quillo/feedback/styles.css';
import { WorkspaceShell } from './app';
import { workbenchFeedbackConfig } from './feedback/feedbackConfig';
import './index.css';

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
