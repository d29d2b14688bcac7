// Updates against releases the service publishes from its updates folder, made by the release script
// with the throw-away key this build trusts. The program under test is a copy, since a successful update
// replaces it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { eventually, launchHost, requiredEnv, sleep, stopHost, UI_TIMEOUT_MS } from './harness.mjs';

const run = promisify(execFile);
const RELEASE_SCRIPT = new URL('../../../scripts/make-release.sh', import.meta.url).pathname;
const UPDATES = () => join(requiredEnv('KORVEL_E2E_WORK'), 'updates');

/** Publishes `program` as `version`, signed with `key` (the trusted one unless told). */
async function publish(program, version, key = requiredEnv('KORVEL_E2E_UPDATE_KEY')) {
  await run(RELEASE_SCRIPT, [program, version, UPDATES(), `Versão ${version}`], {
    env: { ...process.env, KORVEL_RELEASE_KEY: key },
  });
  return join(UPDATES(), `korvel-${version}-linux-x86_64`);
}

const description = () => JSON.parse(readFileSync(join(UPDATES(), 'latest.json'), 'utf8'));

describe('updates', () => {
  let host;
  let work;
  let program;
  let original;

  before(async () => {
    work = mkdtempSync(join(requiredEnv('KORVEL_E2E_WORK'), 'updated-'));
    program = join(work, 'korvel');
    copyFileSync(requiredEnv('KORVEL_BIN'), program);
    original = readFileSync(program);
    await publish(program, '0.3.8');
    host = await launchHost(program);
    await signedIn(host.page);
    // Every text the banner's second line shows, in order.
    await host.page.evaluate(() => {
      window.__bannerLines = [];
      new MutationObserver(() => {
        const line = document.querySelector('.update-banner-text span')?.textContent;
        if (line !== undefined && window.__bannerLines.at(-1) !== line)
          window.__bannerLines.push(line);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
  });

  after(async () => {
    await stopHost(host);
  });

  const bannerTitle = () =>
    host.page.evaluate(() => document.querySelector('.update-banner strong')?.textContent ?? null);

  const askForCheck = () =>
    host.page.evaluate(() => window.dispatchEvent(new Event('korvel:check-update')));

  const waitForTitle = (title) =>
    eventually(async () => (await bannerTitle()) === title, `the banner to read "${title}"`);

  const install = async (title) => {
    await host.page.evaluate(() => {
      window.__bannerLines = [];
    });
    await askForCheck();
    await waitForTitle(title);
    await host.page.locator('::-p-aria(Atualizar)').click();
  };

  test('the running version gives no banner, and "up to date" when the user asks', async () => {
    await sleep(1000);
    assert.equal(await bannerTitle(), null, 'the background check at start shows nothing');
    await askForCheck();
    await waitForTitle('Você está na versão mais recente.');
  });

  test("a tampered artifact or another key's signature is never installed", async () => {
    writeFileSync(join(work, 'new-version.sh'), '#!/bin/sh\necho korvel 0.4.1\n');
    const artifact = await publish(join(work, 'new-version.sh'), '0.4.1');
    writeFileSync(artifact, `${readFileSync(artifact, 'utf8')}# acrescentado\n`);
    await install('Atualização disponível · v0.4.1');
    await waitForTitle('Falha ao atualizar');

    const other = join(work, 'other-key');
    await run('minisign', ['-G', '-W', '-f', '-p', `${other}.pub`, '-s', `${other}.key`]);
    await publish(join(work, 'new-version.sh'), '0.4.2', `${other}.key`);
    await install('Atualização disponível · v0.4.2');
    await waitForTitle('Falha ao atualizar');
    assert.ok(readFileSync(program).equals(original), 'the program is unchanged');
  });

  /**
   * Points the latest release at a copy of its artifact served here in slow chunks, so that the banner
   * shows the download running; with `length` false the answer carries no content length.
   */
  async function serveSlowly(artifact, length) {
    const server = createServer(async (_request, response) => {
      response.writeHead(200, {
        'Content-Type': 'application/octet-stream',
        ...(length ? { 'Content-Length': artifact.length } : {}),
      });
      const chunk = Math.ceil(artifact.length / 6);
      for (let at = 0; at < artifact.length; at += chunk) {
        response.write(artifact.subarray(at, at + chunk));
        await sleep(200);
      }
      response.end();
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const released = description();
    released.platforms['linux-x86_64'].url = `http://127.0.0.1:${server.address().port}/artifact`;
    writeFileSync(join(UPDATES(), 'latest.json'), JSON.stringify(released));
    return server;
  }

  for (const [length, name] of [
    [false, 'without a content length the download shows no percentage, and installs'],
    [true, 'a newer signed version downloads with its percentage and installs'],
  ]) {
    test(name, async () => {
      const version = length ? '0.5.0' : '0.4.3';
      writeFileSync(join(work, 'new-version.sh'), `#!/bin/sh\necho korvel ${version}\n`);
      const artifact = readFileSync(await publish(join(work, 'new-version.sh'), version));
      const server = await serveSlowly(artifact, length);
      try {
        await install(`Atualização disponível · v${version}`);
        await waitForTitle('Atualização instalada');
      } finally {
        server.close();
      }
      const lines = await host.page.evaluate(() => window.__bannerLines);
      const percentages = lines.filter((line) => /^Baixando… \d+%$/.test(line));
      if (length) {
        assert.ok(percentages.length > 1, JSON.stringify(lines));
      } else {
        assert.ok(lines.includes('Baixando… '), JSON.stringify(lines));
        assert.deepEqual(percentages, []);
      }
      assert.equal(lines.at(-1), 'Reinicie para concluir.');
      assert.ok(readFileSync(program).equals(artifact), 'the program is the new version');
    });
  }
});

const field = (text) => `::-p-xpath(//label[.//text()[normalize-space()='${text}']]//input)`;
// The rail's own button exists only once someone is signed in.
const SIGNED_IN = 'nav[aria-label="Módulos"] .rail-me';

/** Signs in as a demo user unless the stored session already did. */
async function signedIn(page) {
  const shown = await Promise.race([
    page.waitForSelector(SIGNED_IN, { timeout: UI_TIMEOUT_MS }).then(() => 'in'),
    page.waitForSelector(field('E-mail'), { timeout: UI_TIMEOUT_MS }).then(() => 'out'),
  ]);
  if (shown === 'in') return;
  await page.locator(field('E-mail')).fill('bruno.costa@demo.korvel.test');
  await page.locator(field('Senha')).fill(requiredEnv('KORVEL_DEMO_PASSWORD'));
  await page.locator('::-p-aria(Entrar)').click();
  await page.waitForSelector(SIGNED_IN, { timeout: UI_TIMEOUT_MS });
}
