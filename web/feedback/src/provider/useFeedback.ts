import { useContext } from 'react';
import { FeedbackReactContext, type FeedbackContextValue } from './FeedbackProvider';

export function useFeedback(): FeedbackContextValue {
  const value = useContext(FeedbackReactContext);
  if (!value) throw new Error('useFeedback must be used within a FeedbackProvider');
  return value;
}
