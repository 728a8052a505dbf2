export interface BuildFrameOptions {
  /** The page build's output folder; the frame goes to <outDir>/canvas-runtime/. */
  outDir: string;
  /** Vite mode whose VITE_* settings apply. Default "production". */
  mode?: string;
  /** VITE_* settings that win over the environment's (e.g. a stand-in CDN for tests). */
  env?: Record<string, string>;
  /** Module bundled in place of @quillo/common/pipeline/index (page tests only). */
  pipelineModule?: string;
}

export function buildFrame(options: BuildFrameOptions): Promise<void>;
