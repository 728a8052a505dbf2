// The GL under Xvfb is a software rasteriser that compiles a shader the first time it draws
// something new, which holds back the first frames of a start by up to a second or two. A
// user's machine keeps those shaders (the GL driver's cache) across starts; the test sandbox
// turns that cache off. So the benches' programs share a cache of their own, filled by an
// unmeasured start; `--cold-shaders` measures a machine's very first start instead.
import fs from 'node:fs';
import path from 'node:path';
import { repo } from './cli.mjs';

/** What a program's environment adds for the shared cache (nothing with `--cold-shaders`). */
export const shaderEnv = process.argv.includes('--cold-shaders')
  ? {}
  : { MESA_SHADER_CACHE_DISABLE: 'false', MESA_SHADER_CACHE_DIR: path.join(repo, 'node_modules/.cache/quillo-bench/gl-shader-cache') };

export const shadersCached = Boolean(shaderEnv.MESA_SHADER_CACHE_DIR);

// The GL makes its cache folder but not the folders above it: without them it caches nothing.
if (shadersCached) fs.mkdirSync(path.dirname(shaderEnv.MESA_SHADER_CACHE_DIR), { recursive: true });

/** Whether the shared cache has still to be filled by an unmeasured start. */
export const shaderCacheEmpty = () => shadersCached && !fs.existsSync(shaderEnv.MESA_SHADER_CACHE_DIR);

export const shaderCondition = () => (shadersCached ? 'GL shaders cached from an earlier start' : 'GL shaders compiled cold (a first start on this machine)');
