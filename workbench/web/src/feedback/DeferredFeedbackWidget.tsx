// The feedback widget waits until the library list has been painted: nothing of the start's
// first paint needs it, and its module would hold that paint back.
import { useLibraryPainted } from '../startup/startOrder';
import { lazyComponent } from '../ui/lazyComponent';

const FeedbackWidget = lazyComponent(() => import('./FeedbackWidget').then((module) => module.FeedbackWidget));

export function DeferredFeedbackWidget() {
  return useLibraryPainted() ? <FeedbackWidget /> : null;
}
