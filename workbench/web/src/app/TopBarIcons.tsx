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
      {/* The letters as outlines: text would make the first frame look up a system font. */}
      <path fill="currentColor" d="M6.65 18.50L5.61 18.50L5.61 13.41L7.60 13.41Q8.18 13.41 8.59 13.63Q8.99 13.85 9.21 14.24Q9.42 14.62 9.42 15.13Q9.42 15.63 9.20 16.02Q8.99 16.40 8.57 16.62Q8.16 16.84 7.57 16.84L6.65 16.84L6.65 18.50M6.65 14.27L6.65 15.99L7.41 15.99Q7.73 15.99 7.93 15.88Q8.14 15.77 8.24 15.58Q8.34 15.38 8.34 15.13Q8.34 14.87 8.24 14.68Q8.14 14.48 7.93 14.38Q7.72 14.27 7.40 14.27ZM11.94 18.50L10.15 18.50L10.15 13.41L11.96 13.41Q12.72 13.41 13.27 13.71Q13.83 14.02 14.12 14.59Q14.42 15.16 14.42 15.95Q14.42 16.75 14.12 17.32Q13.83 17.89 13.27 18.19Q12.71 18.50 11.94 18.50M11.19 14.31L11.19 17.60L11.89 17.60Q12.38 17.60 12.71 17.43Q13.05 17.25 13.21 16.89Q13.38 16.52 13.38 15.95Q13.38 15.38 13.21 15.02Q13.04 14.65 12.71 14.48Q12.38 14.31 11.89 14.31ZM16.25 18.50L15.20 18.50L15.20 13.41L18.55 13.41L18.55 14.27L16.25 14.27L16.25 15.69L18.33 15.69L18.33 16.54L16.25 16.54Z" />
    </svg>
  );
}
