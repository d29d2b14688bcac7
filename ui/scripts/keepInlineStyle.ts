import type { Plugin } from 'vite';

const STYLE_BLOCK = /<style>[\s\S]*?<\/style>/;
const PLACEHOLDER = '<!-- korvel:inline-style -->';

/**
 * The host allows the page's inline style by nonce and its inline script by hash, computed from
 * the built file; Vite would otherwise minify the style block, so it is set aside and put back.
 */
export function keepInlineStyle(): Plugin {
  let original = '';
  return {
    name: 'korvel-keep-inline-style',
    transformIndexHtml: {
      order: 'pre',
      handler(html) {
        original = STYLE_BLOCK.exec(html)?.[0] ?? '';
        return original ? html.replace(original, PLACEHOLDER) : html;
      },
    },
    generateBundle: {
      order: 'post',
      handler(_options, bundle) {
        const page = bundle['index.html'];
        if (page.type === 'asset' && typeof page.source === 'string' && original) {
          page.source = page.source.replace(PLACEHOLDER, () => original);
        }
      },
    },
  };
}
