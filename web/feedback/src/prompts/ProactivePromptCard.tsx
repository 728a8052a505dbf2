import { useEffect, useState } from 'react';

interface Props {
  show: boolean;
  title: string;
  message: string;
  onReport(): void;
  onDismiss(): void;
}

export function ProactivePromptCard({ show, title, message, onReport, onDismiss }: Props) {
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (!show) {
      setVisible(false);
      return;
    }
    const appear = setTimeout(() => setVisible(true), 50);
    const fade = setTimeout(() => setVisible(false), 15_000);
    const clear = setTimeout(onDismiss, 15_200);
    return () => {
      clearTimeout(appear);
      clearTimeout(fade);
      clearTimeout(clear);
    };
  }, [show, onDismiss]);
  if (!show) return null;
  return (
    <div className={`cvf-card cvf-prompt${visible ? ' cvf-card-shown' : ''}`} role="alertdialog" aria-live="polite" aria-label={title} data-corvel-feedback="true">
      <div className="cvf-row cvf-spread" style={{ flexWrap: 'nowrap', alignItems: 'flex-start' }}>
        <p className="cvf-prompt-title">{title}</p>
        <button type="button" className="cvf-link" aria-label="Dismiss" onClick={onDismiss}>×</button>
      </div>
      <p className="cvf-prompt-message">{message}</p>
      <div className="cvf-row">
        <button type="button" className="cvf-button cvf-button-report" onClick={onReport}>Report it</button>
        <button type="button" className="cvf-button" onClick={onDismiss}>Not now</button>
      </div>
    </div>
  );
}
