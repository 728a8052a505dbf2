import { useEffect, useState } from 'react';
import { MAKER_WEB_ADDRESS } from '@quillo/common/settings';

type Phase = 'show' | 'fading' | 'gone';

export const SPLASH_FADE_MS = 1600;
export const SPLASH_GONE_MS = 2050;

/** "Built with ZOQ Apps" over the canvas for two seconds; it never takes a click or a key. */
export function AttributionSplash({ onDone }: { onDone?: () => void }) {
  const [phase, setPhase] = useState<Phase>('show');

  useEffect(() => {
    const fade = setTimeout(() => setPhase('fading'), SPLASH_FADE_MS);
    const gone = setTimeout(() => {
      setPhase('gone');
      onDone?.();
    }, SPLASH_GONE_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
    // The timers run once per mount; a new callback does not restart them.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  if (phase === 'gone') return null;
  return (
    <div
      data-testid="attribution-splash"
      aria-hidden="true"
      style={{
        position: 'fixed',
        inset: 0,
        zIndex: 2147483647,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 6,
        background: '#fbf9f6',
        fontFamily: 'Inter, system-ui, sans-serif',
        opacity: phase === 'show' ? 1 : 0,
        transition: 'opacity 420ms ease',
        pointerEvents: 'none',
      }}
    >
      <div style={{ fontSize: 13, letterSpacing: '0.02em', color: '#3a342f', opacity: 0.65 }}>Built with</div>
      <div style={{ fontSize: 22, fontWeight: 700, color: '#ae3027' }}>ZOQ Apps by {MAKER_WEB_ADDRESS}</div>
    </div>
  );
}
