import { startShareView } from './shareView';

startShareView();
