import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { AttributionSplash } from './AttributionSplash';
import { DynamicRenderer } from './components/DynamicRenderer';
import { ErrorBoundary } from './components/ErrorBoundary';
import { isSmokeMode, loadManifest, setWindowTitle, showsAttribution, titleOf, type PackagedAppManifest } from './manifest';
import { utilityStyles } from './pageUtilityStyles';

export const SMOKE_DELAY_MS = 50;

function StartupFrame({ children }: { children: ReactNode }) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        flexDirection: 'column',
        width: '100vw',
        height: '100vh',
        fontFamily: 'system-ui, sans-serif',
        color: '#475569',
        padding: '24px',
        textAlign: 'center',
        boxSizing: 'border-box',
      }}
    >
      {children}
    </div>
  );
}

function errorMessage(error: unknown): string {
  if (error instanceof Error || (typeof error === 'object' && error !== null && 'message' in error)) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return String(error);
}

/** Smoke mode: "READY " and the first heading's text, once the canvas is up. */
function reportReady(): void {
  setTimeout(() => {
    const heading = document.querySelector('h1')?.textContent?.trim() ?? '';
    void setWindowTitle(`READY ${heading}`.trim());
  }, SMOKE_DELAY_MS);
}

/** The packaged app's page: the manifest, the title, then the canvas with the splash over it. */
export function App() {
  const [manifest, setManifest] = useState<PackagedAppManifest | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let mounted = true;
    // The canvas view comes with the utility styles in place (its own wrapper uses them).
    Promise.all([loadManifest(), utilityStyles()]).then(
      ([loaded]) => {
        if (!mounted) return;
        setManifest(loaded);
        void setWindowTitle(titleOf(loaded));
      },
      (e: unknown) => {
        if (mounted) setError(errorMessage(e));
      },
    );
    return () => {
      mounted = false;
    };
  }, []);

  const smoke = manifest !== null && isSmokeMode(manifest);
  const onReady = useCallback(() => {
    if (smoke) reportReady();
  }, [smoke]);

  if (error !== null) {
    return (
      <StartupFrame>
        <p style={{ fontWeight: 600, margin: '0 0 8px' }}>This app could not start.</p>
        <p style={{ fontSize: 13, opacity: 0.8, margin: 0 }}>Failed to read its manifest: {error}</p>
      </StartupFrame>
    );
  }
  if (manifest === null) return <StartupFrame>Loading…</StartupFrame>;
  return (
    <>
      <ErrorBoundary resetKey={manifest.canvasName}>
        <div className="w-screen h-screen overflow-auto bg-white">
          <DynamicRenderer code={manifest.canvasCode} onReady={onReady} />
        </div>
      </ErrorBoundary>
      {!smoke && showsAttribution(manifest) && <AttributionSplash />}
    </>
  );
}
