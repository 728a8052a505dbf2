// The feedback widget as the workbench shows it: its button, its dialog and their provider, in
// a module of their own (the widget and its libraries are a large part of the page's code).
import { FeedbackButton, FeedbackDialog, FeedbackProvider } from '@quillo/feedback';
import { workbenchFeedbackConfig } from './feedbackConfig';

const feedbackConfig = workbenchFeedbackConfig();

export function FeedbackWidget() {
  return (
    <FeedbackProvider config={feedbackConfig}>
      <FeedbackButton />
      <FeedbackDialog />
    </FeedbackProvider>
  );
}
