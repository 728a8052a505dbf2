// The canvas compiler's options as the programs use them, so that a bench's bare transform
// compiles exactly as the pipeline does.
import { importTs } from './tsModule.mjs';

export const { TRANSPILE_OPTIONS } = await importTs('web/common/src/pipeline/transpile.ts');
