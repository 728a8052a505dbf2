import { startViewer } from './viewer';

void startViewer();
