// The real desktop host against the real service: packaged UI, content-security policy, sign-in, and a
// session that survives a restart through the keyring and never through local storage.
// Started by run.sh, which provides the desktop, the keyring and the service.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { launchHost, requiredEnv, stopHost, UI_TIMEOUT_MS } from './harness.mjs';

const BRUNO = { email: 'bruno.costa@demo.korvel.test', name: 'Bruno Costa' };
async function tokenInKeyring() {
  try {
    const { stdout } = await promisify(execFile)('secret-tool', [
      'lookup',
      'server',
      'app.lumora.korvel',
      'user',
      'session-token-v1',
    ]);
    return stdout;
  } catch {
    return '';
  }
}

// The input inside the <label> whose own text is `text` (the label also wraps action buttons).
const field = (text) => `::-p-xpath(//label[.//text()[normalize-space()='${text}']]//input)`;

// The rail's own button, named after the signed-in user, exists only once someone is signed in.
const signedInUser = (page) =>
  page
    .waitForSelector('nav[aria-label="Módulos"] .rail-me', { timeout: UI_TIMEOUT_MS })
    .then((element) => element.evaluate((node) => node.getAttribute('aria-label')));

describe('desktop host', () => {
  let host;

  before(async () => {
    host = await launchHost();
  });

  after(async () => {
    await stopHost(host);
  });

  test('shows the packaged sign-in screen in the main window', async () => {
    const { page } = host;
    await page.waitForSelector(field('E-mail'), { timeout: UI_TIMEOUT_MS });
    await page.waitForSelector(field('Senha'));
    await page.waitForSelector('::-p-aria(Entrar)');
    const facts = await page.evaluate(async () => ({
      origin: location.origin,
      title: document.title,
      hostFrozen: Object.isFrozen(window.__KORVEL_HOST__),
      label: await window.__KORVEL_HOST__.call('window_label'),
    }));
    assert.deepEqual(facts, {
      origin: 'app://ui',
      title: 'Korvel',
      hostFrozen: true,
      label: 'main',
    });
  });

  test('the host offers every command of the catalogue marked offered, and no planned one', async () => {
    const { commands } = JSON.parse(
      readFileSync(new URL('../../../host/commands.json', import.meta.url), 'utf8'),
    );
    // An argument list instead of an object is refused before any command runs, so nothing happens.
    const answers = await host.page.evaluate(
      (names) =>
        Promise.all(
          names.map((name) =>
            window.__KORVEL_HOST__.call(name, []).then(
              () => `${name}: ran`,
              (error) => `${name}: ${error.message}`,
            ),
          ),
        ),
      Object.keys(commands),
    );
    for (const answer of answers) {
      const name = answer.slice(0, answer.indexOf(':'));
      const expected =
        commands[name].status === 'offered' ? /: argumento inválido/ : /: comando desconhecido: /;
      assert.match(answer, expected);
    }
  });

  test('the policy lets the hashed inline script and nonced style run, and nothing else inline', async () => {
    const result = await host.page.evaluate(async () => {
      const policy = document.head.firstElementChild;
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) =>
        violations.push(e.violatedDirective),
      );
      const script = document.createElement('script');
      script.textContent = 'window.__injectedRan = true;';
      document.head.appendChild(script);
      const style = document.createElement('style');
      style.textContent = 'body { outline: 7px solid red; }';
      document.head.appendChild(style);
      await new Promise((resolve) => setTimeout(resolve, 200));
      const inlineStyle = document.querySelector('head style');
      return {
        metaIsFirst: policy.getAttribute('http-equiv') === 'Content-Security-Policy',
        scriptHashes: (policy.content.match(/'sha256-/g) ?? []).length,
        injectedRan: window.__injectedRan === true,
        injectedStyleApplied: getComputedStyle(document.body).outlineWidth === '7px',
        packagedStyleApplied: getComputedStyle(document.body).backgroundColor === 'rgb(10, 12, 24)',
        styleHasNonce: inlineStyle.nonce.length > 0,
        violations,
      };
    });
    assert.equal(result.metaIsFirst, true);
    assert.ok(result.scriptHashes >= 2, 'inline script and at least one module are hashed');
    assert.equal(result.injectedRan, false);
    assert.equal(result.injectedStyleApplied, false);
    assert.equal(result.packagedStyleApplied, true);
    assert.equal(result.styleHasNonce, true);
    assert.ok(
      result.violations.some((d) => d.startsWith('script-src')),
      String(result.violations),
    );
  });

  test('the packaged scheme answers unknown paths with an error, not a page', async () => {
    const status = await host.page.evaluate(() =>
      fetch('/assets/does-not-exist.js').then(
        (response) => `status ${response.status}`,
        () => 'failed',
      ),
    );
    assert.equal(status, 'failed');
  });

  test('signing in shows the user and keeps the token in the keyring only', async () => {
    const { page } = host;
    await page.locator(field('E-mail')).fill(BRUNO.email);
    await page.locator(field('Senha')).fill(requiredEnv('KORVEL_DEMO_PASSWORD'));
    await page.locator('::-p-aria(Entrar)').click();
    assert.equal(await signedInUser(page), BRUNO.name);

    const token = await tokenInKeyring();
    assert.ok(token.length > 0, 'the token is in the keyring');
    const stored = await page.evaluate(() => localStorage.getItem('korvel.token'));
    assert.equal(stored, null);
    assert.equal(await page.evaluate(() => window.__KORVEL_HOST__.call('load_token')), token);
  });

  test('a start-at-login change the desktop refuses shows why and the switch returns', async () => {
    const { page } = host;
    // A file where the autostart folder belongs: the entry cannot be written.
    const folder = `${requiredEnv('XDG_CONFIG_HOME')}/autostart`;
    rmSync(folder, { recursive: true, force: true });
    writeFileSync(folder, 'not a folder');
    try {
      await page.locator('::-p-aria(Configurações)').click();
      const toggle = await page.waitForSelector('::-p-aria(Iniciar com o sistema)', {
        timeout: UI_TIMEOUT_MS,
      });
      const checked = () => toggle.evaluate((node) => node.getAttribute('aria-checked'));
      const before = await checked();
      await toggle.click();
      await page.waitForSelector('::-p-text(Não foi possível alterar o início automático.)', {
        timeout: UI_TIMEOUT_MS,
      });
      assert.equal(await checked(), before);
      await page.keyboard.press('Escape');
    } finally {
      rmSync(folder, { force: true });
    }
  });

  test('after a restart the session comes back from the vault and local storage is kept', async () => {
    const mark = `kept-${Date.now()}`;
    await host.page.evaluate((value) => localStorage.setItem('korvel.e2e-mark', value), mark);
    assert.deepEqual(
      await stopHost(host),
      { code: 0, signal: null },
      'a stop request ends it cleanly',
    );

    host = await launchHost();
    assert.equal(await signedInUser(host.page), BRUNO.name);
    const storage = await host.page.evaluate(() => ({
      mark: localStorage.getItem('korvel.e2e-mark'),
      token: localStorage.getItem('korvel.token'),
    }));
    assert.deepEqual(storage, { mark, token: null });
  });
});
