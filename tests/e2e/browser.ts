// The browser the screens are tested in: Chromium's headless build, without the full browser's window, GPU
// process and browser-interface pages, so two test windows and the service leave room on a two-core machine.
export const CHROMIUM = '/usr/bin/chromium-headless-shell';
export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu'];
