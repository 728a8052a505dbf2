// The page's entry: small, so the project folder's read starts before the page's own code has
// loaded; the style sheets stay here so they load with the document.
import '@quillo/feedback/styles.css';
import './index.css';
import { startEarlyFolderRead } from './startup/earlyFolderRead';

startEarlyFolderRead();
void import('./root');
