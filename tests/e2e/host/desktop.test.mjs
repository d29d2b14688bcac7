// The host in the user's desktop session: the tray item as a tray host sees it, the main window hiding
// instead of closing, start at login and idle time. The fake tray host is started by run.sh.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  desktop,
  desktopEvents,
  eventually,
  launchHost,
  requiredEnv,
  sleep,
  stopHost,
  UI_TIMEOUT_MS,
  windowsTitled,
} from './harness.mjs';

const run = promisify(execFile);

/** Whether the main window is mapped on the display (hidden and minimised windows are not). */
const mainVisible = async () => (await windowsTitled('Korvel')).length > 0;

const call = (page, command, args) =>
  page.evaluate((c, a) => window.__KORVEL_HOST__.call(c, a), command, args);

describe('desktop session', () => {
  let host;
  let service;

  before(async () => {
    const seen = desktopEvents().length;
    host = await launchHost();
    const registration = await eventually(
      () =>
        desktopEvents()
          .slice(seen)
          .find((e) => e.event === 'RegisterStatusNotifierItem'),
      'the tray item to register',
    );
    service = registration.service;
    await eventually(mainVisible, 'the main window');
    // The page's own title bar, which the window tests press on.
    await host.page.waitForSelector('::-p-aria(Fechar)', { timeout: UI_TIMEOUT_MS });
  });

  after(async () => {
    await stopHost(host);
  });

  const menuId = async (label) => {
    const { menu } = JSON.parse(await desktop('tray', service));
    return menu.find((item) => item.label === label).id;
  };

  test('the tray item is titled Korvel and its menu is "Abrir Korvel" then "Sair"', async () => {
    const tray = JSON.parse(await desktop('tray', service));
    assert.equal(tray.tooltip, 'Korvel');
    assert.deepEqual(
      tray.menu.map((item) => item.label),
      ['Abrir Korvel', 'Sair'],
    );
  });

  test('"Fechar" hides the main window and keeps its page; a left click on the tray shows it', async () => {
    const { page } = host;
    await page.evaluate(() => {
      window.__keptAcrossHide = 'valor da página';
    });
    await page.locator('::-p-aria(Fechar)').click();
    await eventually(async () => !(await mainVisible()), 'the main window to hide');
    assert.equal(host.child.exitCode, null, 'the program keeps running');

    await desktop('activate', service);
    await eventually(mainVisible, 'the main window to come back');
    assert.equal(await page.evaluate(() => window.__keptAcrossHide), 'valor da página');
  });

  test('"Abrir Korvel" restores a minimised, hidden main window', async () => {
    const { page } = host;
    await call(page, 'window_action', { action: 'minimize' });
    await eventually(async () => !(await mainVisible()), 'the main window to minimise');
    await call(page, 'window_action', { action: 'hide' });

    await desktop('click', service, String(await menuId('Abrir Korvel')));
    await eventually(mainVisible, 'the main window to come back');
    const [main] = await windowsTitled('Korvel');
    const state = await run('xprop', ['-id', main, '_NET_WM_STATE']);
    assert.doesNotMatch(state.stdout, /_NET_WM_STATE_HIDDEN/);
  });

  test('dragging the title bar moves the frameless main window', async () => {
    const { page } = host;
    const before = await call(page, 'window_geometry');
    const [x, y] = [before.x + Math.round(before.width / 2), before.y + 12];
    await run('xdotool', ['mousemove', '--sync', String(x), String(y)]);
    await run('xdotool', ['mousedown', '1']);
    await sleep(300);
    // Up and to the right, where the screen leaves the window room to go.
    await run('xdotool', ['mousemove', '--sync', String(x + 20), String(y - 10)]);
    await run('xdotool', ['mousemove', '--sync', String(x + 60), String(y - 40)]);
    await sleep(100);
    await run('xdotool', ['mouseup', '1']);
    await eventually(async () => {
      const after = await call(page, 'window_geometry');
      return after.x - before.x === 60 && after.y - before.y === -40;
    }, "the window to move by the pointer's way");
  });

  test('start at login is an autostart entry, and one the user switched off counts as none', async () => {
    const { page } = host;
    const entry = `${requiredEnv('XDG_CONFIG_HOME')}/autostart/app.lumora.korvel.desktop`;
    await call(page, 'set_autostart', { enabled: true });
    assert.equal(await call(page, 'is_autostart'), true);
    assert.match(
      readFileSync(entry, 'utf8'),
      new RegExp(`^Exec=${requiredEnv('KORVEL_BIN')}$`, 'm'),
    );

    writeFileSync(entry, `${readFileSync(entry, 'utf8')}Hidden=true\n`);
    assert.equal(await call(page, 'is_autostart'), false);

    await call(page, 'set_autostart', { enabled: false });
    assert.equal(existsSync(entry), false);
    assert.equal(await call(page, 'is_autostart'), false);
  });

  test('idle seconds grow while nobody types and drop after input', async () => {
    const { page } = host;
    await sleep(2200);
    assert.ok((await call(page, 'system_idle_seconds')) >= 2);
    await run('xdotool', ['mousemove', '--sync', '321', '123']);
    await run('xdotool', ['key', 'shift']);
    assert.equal(await call(page, 'system_idle_seconds'), 0);
  });

  test('the unread count shows in the main window title and on the launcher icon', async () => {
    const { page } = host;
    await page.evaluate(() => {
      document.title = '(3) Korvel';
    });
    await eventually(async () => {
      try {
        return (await run('xdotool', ['search', '--name', '^\\(3\\) Korvel$'])).stdout.trim();
      } catch {
        return '';
      }
    }, 'the title with the count');

    const since = desktopEvents().length;
    await call(page, 'set_badge_count', { count: 3 });
    await call(page, 'set_badge_count', { count: 0 });
    const updates = await eventually(() => {
      const seen = desktopEvents()
        .slice(since)
        .filter((e) => e.event === 'LauncherEntry');
      return seen.length === 2 && seen;
    }, 'the launcher updates');
    assert.deepEqual(
      updates.map(({ uri, count, visible }) => [uri, count, visible]),
      [
        ['application://app.lumora.korvel.desktop', 3, true],
        ['application://app.lumora.korvel.desktop', 0, false],
      ],
    );
    await page.evaluate(() => {
      document.title = 'Korvel';
    });
  });

  test('"Sair" ends the program with status 0', async () => {
    await desktop('click', service, String(await menuId('Sair')));
    assert.deepEqual(await host.exited, { code: 0, signal: null });
  });
});
