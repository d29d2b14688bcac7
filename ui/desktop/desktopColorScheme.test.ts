import { describe, expect, it, vi } from 'vitest';
import { failWith, installFakeHost } from '../testing/fakeHost';
import { followDesktopColorScheme } from './desktopColorScheme';

const EVENT = 'korvel://color-scheme-changed';

/** A stand-in for the page's `prefers-color-scheme: dark` query. */
function pageQuery(matches: boolean) {
  const query = Object.assign(new EventTarget(), { matches });
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => query),
  );
  return query;
}

/** Lets the host's answers arrive. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Follows the scheme and answers every scheme shown, oldest first. */
async function follow() {
  const shown: string[] = [];
  followDesktopColorScheme((scheme) => shown.push(scheme));
  await settle();
  return { shown, last: () => shown.at(-1) };
}

describe('the desktop colour scheme in the host', () => {
  it('follows the desktop over the page, and the page while the desktop states none', async () => {
    const page = pageQuery(true);
    const host = installFakeHost({ system_color_scheme: () => 'light' });
    const { last } = await follow();
    expect(last()).toBe('light');

    host.emit(EVENT, { scheme: 'dark' });
    expect(last()).toBe('dark');
    host.emit(EVENT, { scheme: 'light' });
    expect(last()).toBe('light');

    // No preference, or a payload the page does not understand: the page's own query decides.
    host.emit(EVENT, { scheme: null });
    expect(last()).toBe('dark');
    page.matches = false;
    page.dispatchEvent(new Event('change'));
    expect(last()).toBe('light');
    host.emit(EVENT, 'dark');
    expect(last()).toBe('light');
  });

  it('keeps a change heard while the first answer was on its way', async () => {
    pageQuery(false);
    let answer: (scheme: string) => void = () => undefined;
    const host = installFakeHost({
      system_color_scheme: () => new Promise<string>((resolve) => (answer = resolve)),
    });
    const { last } = await follow();
    host.emit(EVENT, { scheme: 'dark' });
    answer('light');
    await settle();
    expect(last()).toBe('dark');
  });

  it.each([
    ['a host without the command', true, 'dark'],
    ['a host without the command, on a page with no media queries', null, 'light'],
  ])('falls back to the page with %s', async (_case, pageDark, expected) => {
    if (pageDark !== null) pageQuery(pageDark);
    else vi.stubGlobal('matchMedia', undefined);
    installFakeHost({ system_color_scheme: failWith('comando desconhecido: system_color_scheme') });
    const { shown } = await follow();
    expect(new Set(shown)).toEqual(new Set([expected]));
  });

  it('stops listening when stopped, even before the host has answered', async () => {
    const page = pageQuery(false);
    const host = installFakeHost({ system_color_scheme: () => 'light' });
    const shown: string[] = [];
    const stop = followDesktopColorScheme((scheme) => shown.push(scheme));
    stop();
    await settle();
    host.emit(EVENT, { scheme: 'dark' });
    page.dispatchEvent(new Event('change'));
    expect(shown).toEqual(['light']);
    expect(host.on).toHaveBeenCalledWith(EVENT, expect.any(Function));
  });
});
