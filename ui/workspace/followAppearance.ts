import { applyAppearance } from '../desktop/appearance';
import type { AppConfig } from '../desktop/config';
import { DARK_QUERY, followDesktopColorScheme } from '../desktop/desktopColorScheme';
import { desktopHost } from '../desktop/host';

/**
 * Writes the appearance settings on the document; "system" follows the operating system's colour
 * scheme for as long as the answered function has not been called.
 */
export function followAppearance(
  config: Pick<AppConfig, 'theme' | 'density' | 'accent'>,
): () => void {
  if (config.theme === 'system' && desktopHost()) {
    return followDesktopColorScheme((theme) => {
      applyAppearance({ ...config, theme });
    });
  }
  if (config.theme !== 'system' || typeof window.matchMedia !== 'function') {
    applyAppearance(config);
    return () => undefined;
  }
  const query = window.matchMedia(DARK_QUERY);
  const apply = () => {
    applyAppearance({ ...config, theme: query.matches ? 'dark' : 'light' });
  };
  apply();
  query.addEventListener('change', apply);
  return () => {
    query.removeEventListener('change', apply);
  };
}
