// Lint rules of every TypeScript front end. Besides the usual checks they hold one architectural
// line: page code reaches the desktop shell only through the page-API client.
import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const bridgeOnlyThroughClient = {
  group: ['**/shell/bridge', '@quillo/common/shell/*'],
  message: 'Reach the desktop shell through the page-API client (@quillo/common/pageApi/index).',
};

export default tseslint.config(
  { ignores: ['**/node_modules/**', '**/dist/**', 'build/**', 'build-*/**', '**/*.d.ts', '**/*.d.mts'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // `typeof import('./x')` stays allowed for module mocks.
      '@typescript-eslint/consistent-type-imports': ['error', { disallowTypeAnnotations: false }],
      // Control characters are matched on purpose: names and titles must not contain them.
      'no-control-regex': 'off',
      'no-restricted-imports': ['error', { patterns: [bridgeOnlyThroughClient] }],
    },
  },
  {
    // The client itself, and the fakes that stand in for the shell in tests.
    files: ['web/common/src/pageApi/**', 'web/common/src/shell/**', '**/testing/**', '**/*.test.{ts,tsx}'],
    rules: { 'no-restricted-imports': 'off' },
  },
  {
    // Tests reach into pages and drivers whose values have no declared types.
    files: ['tests/**', '**/*.test.{ts,tsx}', '**/testing/**'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    files: ['**/*.{js,mjs}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
);
