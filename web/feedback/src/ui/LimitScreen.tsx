import type { PlanStatus } from '../records';
import { WarningIcon } from './icons';

export function LimitScreen({ planStatus, onClose }: { planStatus: PlanStatus; onClose(): void }) {
  return (
    <div className="cvf-limit">
      <div className="cvf-limit-icon"><WarningIcon /></div>
      <h3 className="cvf-title">Feedback limit reached</h3>
      <p className="cvf-muted" style={{ margin: 0 }}>
        {planStatus.message || 'This project has reached its monthly feedback limit. The developer has been notified.'}
      </p>
      <p className="cvf-muted" style={{ margin: 0 }}>{`${planStatus.tickets_used} / ${planStatus.tickets_limit} tickets used this month`}</p>
      <button type="button" className="cvf-button" onClick={onClose}>Close</button>
    </div>
  );
}
