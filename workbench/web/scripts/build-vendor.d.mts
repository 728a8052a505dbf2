/** Copies the frame's pinned library files and builds its tailwindcss.js into <outDir>/canvas-runtime/. */
export function buildVendor(outDir: string): Promise<void>;
