// What the host gives every page: desktop notifications (the page's own and the host's), native alert
// and confirm, camera, microphone and screen for the packaged origin. The fake notification service is
// started by run.sh.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import {
  desktop,
  desktopEvents,
  eventually,
  launchHost,
  stopHost,
  windowsTitled,
} from './harness.mjs';

const run = promisify(execFile);

const call = (page, command, args) =>
  page.evaluate((c, a) => window.__KORVEL_HOST__.call(c, a), command, args);

const notified = (since, summary) => () =>
  desktopEvents()
    .slice(since)
    .find((e) => e.event === 'Notify' && e.summary === summary);

describe('page facilities', () => {
  let host;

  before(async () => {
    host = await launchHost();
    await eventually(async () => (await windowsTitled('Korvel')).length === 1, 'the main window');
  });

  after(async () => {
    await stopHost(host);
  });

  test("the page's Notification reaches the desktop, and a click reaches the page", async () => {
    const { page } = host;
    const since = desktopEvents().length;
    const permission = await page.evaluate(async () => {
      const answer = await Notification.requestPermission();
      window.__clicks = 0;
      const shown = new Notification('Ana Souza · Geral', { body: 'Bom dia!', tag: 'ch-1' });
      shown.onclick = () => window.__clicks++;
      return answer;
    });
    assert.equal(permission, 'granted');
    const posted = await eventually(notified(since, 'Ana Souza · Geral'), 'the notification');
    assert.equal(posted.body, 'Bom dia!');
    assert.equal(posted.app, 'Korvel');

    await desktop('click-notification', String(posted.id));
    await eventually(() => page.evaluate(() => window.__clicks === 1), 'the click in the page');
  });

  test("a click on the host's notification brings back the window that sent it", async () => {
    const { page } = host;
    assert.equal(await call(page, 'notification_permission_granted'), true);
    assert.equal(await call(page, 'request_notification_permission'), 'granted');
    await call(page, 'window_action', { action: 'close' });
    await eventually(async () => (await windowsTitled('Korvel')).length === 0, 'the hidden window');

    const since = desktopEvents().length;
    await call(page, 'send_notification', {
      title: 'Disponível agora',
      body: 'Ana está disponível.',
    });
    const posted = await eventually(notified(since, 'Disponível agora'), 'the notification');
    assert.equal(posted.body, 'Ana está disponível.');
    await desktop('click-notification', String(posted.id));
    await eventually(async () => (await windowsTitled('Korvel')).length === 1, 'the window back');
  });

  test('confirm is a native dialog that answers the choice; alert waits for it', async () => {
    const { page } = host;
    const [main] = await windowsTitled('Korvel');
    // The dialog is the other window with the program's name; the key goes to it as real input.
    const answer = async (key) => {
      const dialog = await eventually(
        async () => (await windowsTitled('Korvel')).find((id) => id !== main),
        'the dialog',
      );
      await run('xdotool', ['windowactivate', '--sync', dialog]);
      await run('xdotool', ['key', key]);
    };
    for (const [key, expected] of [
      ['Return', true],
      ['Escape', false],
    ]) {
      const [result] = await Promise.all([
        page.evaluate(() => confirm('Excluir a mensagem?')),
        answer(key),
      ]);
      assert.equal(result, expected, key);
      await eventually(
        async () => (await windowsTitled('Korvel')).length === 1,
        'the dialog to go',
      );
    }
    const [alerted] = await Promise.all([
      page.evaluate(() => {
        alert('Arquivo salvo.');
        return 'after alert';
      }),
      answer('Return'),
    ]);
    assert.equal(alerted, 'after alert');
  });

  test('the page writes and reads the clipboard', async () => {
    const read = await host.page.evaluate(async () => {
      await navigator.clipboard.writeText('copiado do Korvel');
      return navigator.clipboard.readText();
    });
    assert.equal(read, 'copiado do Korvel');
  });

  test('camera, microphone and screen are granted to the packaged page', async () => {
    const tracks = await host.page.evaluate(async () => {
      const media = await navigator.mediaDevices.getUserMedia({ audio: true, video: true });
      const screen = await navigator.mediaDevices.getDisplayMedia({ video: true });
      const kinds = [...media.getTracks(), ...screen.getTracks()].map(
        (t) => `${t.kind}:${t.readyState}`,
      );
      for (const stream of [media, screen]) stream.getTracks().forEach((t) => t.stop());
      return kinds.sort();
    });
    assert.deepEqual(tracks, ['audio:live', 'video:live', 'video:live']);
  });
});
