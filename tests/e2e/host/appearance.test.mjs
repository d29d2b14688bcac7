// The theme "Sistema" in the real host: the web view does not follow the desktop's colour scheme by
// itself, so the host reads it from the settings portal (served by the fake desktop of run.sh) and the
// window follows it while open; without a portal the page's own preference still gives a theme.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  desktop,
  eventually,
  launchHost,
  requiredEnv,
  stopHost,
  UI_TIMEOUT_MS,
} from './harness.mjs';

const BRUNO = { email: 'bruno.costa@demo.korvel.test', name: 'Bruno Costa' };
const field = (text) => `::-p-xpath(//label[.//text()[normalize-space()='${text}']]//input)`;
const RAIL_ME = 'nav[aria-label="Módulos"] .rail-me';
const DARK = '1';
const LIGHT = '2';

const call = (page, command, args) =>
  page.evaluate((c, a) => window.__KORVEL_HOST__.call(c, a), command, args);

/** Signs in unless the stored session already did. */
async function signedIn(page) {
  const first = await page.waitForSelector(`${RAIL_ME}, ${field('E-mail')}`, {
    timeout: UI_TIMEOUT_MS,
  });
  if (await first.evaluate((node) => node.tagName === 'INPUT')) {
    await page.locator(field('E-mail')).fill(BRUNO.email);
    await page.locator(field('Senha')).fill(requiredEnv('KORVEL_DEMO_PASSWORD'));
    await page.locator('::-p-aria(Entrar)').click();
    await page.waitForSelector(RAIL_ME, { timeout: UI_TIMEOUT_MS });
  }
}

const documentTheme = (page) =>
  page.evaluate(() => document.documentElement.getAttribute('data-theme'));

const themeBecomes = (page, theme) =>
  eventually(async () => (await documentTheme(page)) === theme, `the theme "${theme}"`);

describe('the theme "Sistema" in the desktop host', () => {
  let host;
  let savedConfig;

  before(async () => {
    await desktop('portal', 'off');
    host = await launchHost();
    await signedIn(host.page);
    savedConfig = await call(host.page, 'get_config');
    await host.page.locator('::-p-aria(Configurações)').click();
    await host.page.waitForSelector('::-p-aria(Sistema)', {
      timeout: UI_TIMEOUT_MS,
    });
  });

  after(async () => {
    // The other host tests start signed out, with the settings they found.
    if (host) {
      await call(host.page, 'set_config', { config: savedConfig });
      await call(host.page, 'clear_token');
    }
    await stopHost(host);
    await desktop('color-scheme', '0');
    await desktop('portal', 'on');
  });

  const choose = (label) => host.page.locator(`::-p-aria(${label})`).click();

  test('without a settings portal on the desktop, "Sistema" shows the page\'s own preference', async () => {
    const { page } = host;
    await choose('Sistema');
    const pageTheme = await page.evaluate(() =>
      matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light',
    );
    await themeBecomes(page, pageTheme);
    assert.equal(await call(page, 'system_color_scheme'), null);
    assert.equal(host.child.exitCode, null, 'the host is still running');
  });

  test('"Sistema" follows the desktop into light and dark without reopening the panel', async () => {
    const { page } = host;
    await choose('Escuro');
    await themeBecomes(page, 'dark');
    await desktop('color-scheme', LIGHT);
    await desktop('portal', 'on');
    await choose('Sistema');
    await themeBecomes(page, 'light');

    const panel = await page.waitForSelector('.settings-panel[role="dialog"]');
    await desktop('color-scheme', DARK);
    await themeBecomes(page, 'dark');
    await desktop('color-scheme', LIGHT);
    await themeBecomes(page, 'light');
    // The very panel of the choice, never closed or opened again.
    assert.equal(await panel.evaluate((node) => node.isConnected), true);
    const pressed = await page.$eval('::-p-aria(Sistema)', (node) =>
      node.getAttribute('aria-pressed'),
    );
    assert.equal(pressed, 'true');
  });

  test('a desktop that drops its preference, or its portal, leaves a theme applied', async () => {
    const { page } = host;
    await desktop('color-scheme', DARK);
    await themeBecomes(page, 'dark');
    const pageTheme = await page.evaluate(() =>
      matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light',
    );
    await desktop('color-scheme', '0');
    await themeBecomes(page, pageTheme);
    await desktop('color-scheme', DARK);
    await themeBecomes(page, 'dark');
    await desktop('portal', 'off');
    await themeBecomes(page, pageTheme);
    assert.equal(host.child.exitCode, null, 'the host is still running');
  });
});
