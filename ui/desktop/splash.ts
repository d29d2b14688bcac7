export const SPLASH_FADE_MS = 400;

/** Fades the start-up splash out (the stylesheet animates the "hide" class) and then drops it. */
export function hideSplash(): void {
  const splash = document.getElementById('splash');
  if (!splash || splash.classList.contains('hide')) return;
  splash.classList.add('hide');
  window.setTimeout(() => splash.remove(), SPLASH_FADE_MS);
}
