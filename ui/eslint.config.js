import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

/**
 * Folder layers, lowest first (README, "Dependency order"). A file may import from its own layer
 * and from lower ones; features on the same level stay independent of each other.
 */
const LAYERS = [
  { files: ['desktop/**'] },
  { files: ['service/**'], reach: '(^|/)service(/|$)' },
  { files: ['attention/**'], reach: '(^|/)attention(/|$)' },
  { files: ['kit/**'], reach: '(^|/)kit(/|$)' },
  { files: ['workspace/**'], reach: '(^|/)workspace(/|$)' },
  {
    features: [
      { files: ['messaging/**'], reach: '(^|/)messaging(/|$)' },
      { files: ['calls/**'], reach: '(^|/)calls(/|$)' },
      { files: ['planning/**'], reach: '(^|/)planning(/|$)' },
      { files: ['modules/**'], ignores: ['modules/index.ts'], reach: '(^|/)modules(/|$)' },
      { files: ['settings/**'], reach: '(^|/)settings(/|$)' },
    ],
  },
  // The list of modules is read by the shell alone, and names every feature's manifest.
  { files: ['shell/**', 'modules/index.ts'], reach: '(^|/)shell(/|$)' },
];

const TESTING = '(^|/)testing(/|$)';

const LAYER_MESSAGE =
  'Imports from a higher layer or a sibling feature (README, "Dependency order").';

/** Views (`*.tsx`) reach the service through store actions and view models (`*.ts`), never directly. */
const SERVICE = '(^|/)service/(client|facade/)';
const SERVICE_MESSAGE =
  'A view calls store actions or a view model, not the service (README, "Where code goes").';

const NOT_CHECKED = ['**/*.test.{ts,tsx}', 'testing/**'];

function restriction(files, ignores, patterns) {
  return {
    files,
    ignores: [...ignores, ...NOT_CHECKED],
    rules: { 'no-restricted-imports': ['error', { patterns }] },
  };
}

/** A layer's import rule, and for its views the same rule with the service taken away. */
function restrictImports(files, ignores, forbidden) {
  const layer = [...forbidden, TESTING].map((regex) => ({ regex, message: LAYER_MESSAGE }));
  const views = files.filter((glob) => glob.endsWith('/**')).map((glob) => `${glob}/*.tsx`);
  return [
    restriction(files, ignores, layer),
    restriction(views, ignores, [...layer, { regex: SERVICE, message: SERVICE_MESSAGE }]),
  ];
}

function layerRules() {
  const levels = LAYERS.map((layer) => layer.features ?? [layer]);
  return levels
    .flatMap((level, index) => {
      const above = levels.slice(index + 1).flat();
      return level.map((layer) => {
        const siblings = level.filter((other) => other !== layer);
        const forbidden = [...above, ...siblings].map((other) => other.reach);
        return restrictImports(layer.files, layer.ignores ?? [], forbidden);
      });
    })
    .flat(1);
}

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.strictTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
  },
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-confusing-void-expression': ['error', { ignoreArrowShorthand: true }],
      '@typescript-eslint/restrict-template-expressions': ['error', { allowNumber: true }],
    },
  },
  ...layerRules(),
  {
    files: ['**/*.test.{ts,tsx}', 'testing/**'],
    rules: {
      // Assertions on mocked methods and async stand-ins are the point of these files.
      '@typescript-eslint/unbound-method': 'off',
      '@typescript-eslint/require-await': 'off',
    },
  },
  {
    files: ['**/*.js', '**/*.mjs'],
    ...tseslint.configs.disableTypeChecked,
  },
  {
    files: ['eslint.config.js', 'vite.config.ts', 'scripts/**'],
    languageOptions: { globals: { ...globals.node } },
  },
);
