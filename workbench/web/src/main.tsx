import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { app, isDesktopShell } from '@quillo/common/pageApi/index';
import './index.css';

// Placeholder page root until the workspace lands: proves the bridge answers.
function App() {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (isDesktopShell()) app.getVersion().then(setVersion, () => setVersion(null));
  }, []);
  return (
    <main className="flex h-full items-center justify-center font-sans text-ink">
      ZOQ Apps{version ? ` ${version}` : ''}
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
