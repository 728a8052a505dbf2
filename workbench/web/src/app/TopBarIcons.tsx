// 16-pixel stroke icons of the top bar's canvas actions: share (three joined circles), print (a
// printer), PNG (a tray with a down arrow), PDF (a page with a folded corner and the letters) and
// the settings gear (18 pixels).
export { Share2 as ShareIcon, Printer as PrintIcon, Download as ExportPngIcon, Settings as SettingsIcon } from 'lucide-react';

export function ExportPdfIcon({ size = 16 }: { size?: number }) {
  const stroke = { fill: 'none', stroke: 'currentColor', strokeWidth: 2, strokeLinecap: 'round', strokeLinejoin: 'round' } as const;
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true">
      <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" {...stroke} />
      <path d="M14 2v6h6" {...stroke} />
      <text x="12" y="18.5" textAnchor="middle" fontSize="7" fontWeight="700" fill="currentColor" fontFamily="sans-serif">
        PDF
      </text>
    </svg>
  );
}
