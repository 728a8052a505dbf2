// Entry of the canvas frame page (built to canvas-runtime/bootstrap.js).
import { startFrame } from './frame';

startFrame();
