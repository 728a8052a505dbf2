import { CanvasFrame, type CanvasFrameProps } from './CanvasFrame';

/** The one entry other parts of the page use to show a canvas. */
export function CanvasRenderer(props: CanvasFrameProps) {
  return <CanvasFrame {...props} />;
}
