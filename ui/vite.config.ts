import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { keepInlineStyle } from './scripts/keepInlineStyle.ts';

export default defineConfig({
  plugins: [react(), keepInlineStyle()],
  build: {
    // The host hashes every script it serves; one predictable entry keeps the inline script the only exception.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  server: { port: 1422, strictPort: true },
  test: {
    environment: 'jsdom',
    setupFiles: ['./vitest.setup.ts'],
    restoreMocks: true,
    // A limit, not a pause: the suite shares two cores with builds and browsers, where a render can take seconds.
    testTimeout: 30_000,
    unstubGlobals: true,
  },
});
