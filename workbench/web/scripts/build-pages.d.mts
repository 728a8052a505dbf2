export interface BuildPagesOptions {
  /** The page build's output folder; the pages go to <outDir>/share-view/ and <outDir>/viewer/. */
  outDir: string;
  mode?: string;
  /** VITE_* settings that win over the environment's. */
  env?: Record<string, string>;
}

export function buildPages(options: BuildPagesOptions): Promise<void>;
