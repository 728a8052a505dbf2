/**
 * Hints for build failures: the first row whose test matches the error text gives the hint.
 * Rows 1 to 5 recognise failures of the template-project build; the last one the text a
 * cancelled build ends with.
 */

export interface BuildErrorPattern {
  id: string;
  test: (text: string) => boolean;
  hint: string;
}

const NODE_DOWNLOAD_URL = 'https://nodejs.org/';
const TOOLCHAIN_NAME = 'CMake';
const TOOLCHAIN_DOWNLOAD_URL = 'https://cmake.org/download/';
const WEBVIEW2_DOWNLOAD_URL = 'https://developer.microsoft.com/microsoft-edge/webview2/';
const TEMPLATE_BUILD_COMMAND = 'deskpack';

export const BUILD_CANCELLED = 'Build cancelled.';

export const BUILD_ERROR_PATTERNS: readonly BuildErrorPattern[] = Object.freeze([
  {
    id: 'missing-npm',
    test: (t) => t.includes('Node.js / npm is required') || /ENOENT[\s\S]*npm/.test(t) || t.includes("'npm' is not recognized"),
    hint: `Node.js / npm is not installed or not on PATH. Install from ${NODE_DOWNLOAD_URL} and try again.`,
  },
  {
    id: 'missing-cmake',
    test: (t) =>
      t.includes(`The ${TOOLCHAIN_NAME} toolchain is required`) ||
      t.includes("'cmake' is not recognized") ||
      /c\+\+[\s\S]*not found/i.test(t) ||
      /command not found[\s\S]*cmake/i.test(t),
    hint: `The ${TOOLCHAIN_NAME} toolchain is not installed. Install it from ${TOOLCHAIN_DOWNLOAD_URL} and restart ZOQ Apps.`,
  },
  {
    id: 'missing-webview2',
    test: (t) => /webview2/i.test(t),
    hint: `The Microsoft WebView2 Runtime is required for builds of the template project. Install the Evergreen Runtime from ${WEBVIEW2_DOWNLOAD_URL}`,
  },
  {
    id: 'missing-cpp-toolchain',
    test: (t) => /linker [\s\S]* not found/i.test(t) || /link\.exe[\s\S]*not found/i.test(t) || /Visual Studio[\s\S]*Build Tools/i.test(t),
    hint: 'A C++ build toolchain is required on Windows. Install Visual Studio Build Tools with the "Desktop development with C++" workload.',
  },
  {
    id: 'no-installer-artifact',
    test: (t) => t.includes('No installer artifact found'),
    hint: `${TEMPLATE_BUILD_COMMAND} build finished but no installer was produced. Check the log for warnings from the bundler.`,
  },
  {
    id: 'build-cancelled',
    test: (t) => t.includes(BUILD_CANCELLED),
    hint: 'You cancelled the build. Click Build installer to start again.',
  },
]);

export interface BuildErrorHint {
  /** "unknown" when no row matches; null for an empty text. */
  id: string | null;
  hint: string | null;
}

export function buildErrorHint(text: string | null | undefined): BuildErrorHint {
  if (!text) return { id: null, hint: null };
  const row = BUILD_ERROR_PATTERNS.find((pattern) => pattern.test(text));
  return row ? { id: row.id, hint: row.hint } : { id: 'unknown', hint: null };
}
