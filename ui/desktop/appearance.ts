import type { AppConfig } from './config';

/** Writes the appearance settings where the stylesheets read them. */
export function applyAppearance(
  config: Pick<AppConfig, 'theme' | 'density' | 'accent'>,
  root: HTMLElement = document.documentElement,
): void {
  root.setAttribute('data-theme', config.theme);
  root.setAttribute('data-density', config.density);
  root.style.setProperty('--accent-user', config.accent);
}
