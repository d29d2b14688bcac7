// Windows the UI opens through the host: one window per label, events between the UI's windows, the
// operations a window of a foreign label is refused, and toasts placed and flagged as the page asks.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { eventually, launchHost, stopHost, UI_TIMEOUT_MS } from './harness.mjs';

const run = promisify(execFile);
const EVENT = 'korvel://formando-changed';

const call = (page, command, args) =>
  page.evaluate((c, a) => window.__KORVEL_HOST__.call(c, a), command, args);

const failure = (page, command, args) =>
  page.evaluate(
    (c, a) =>
      window.__KORVEL_HOST__.call(c, a).then(
        () => 'ran',
        (error) => error.message,
      ),
    command,
    args,
  );

// The sequence of the UI's window openers: focus the window holding the label, else create it.
const openOrFocus = (page, options) =>
  page.evaluate(async (o) => {
    const host = window.__KORVEL_HOST__;
    if (await host.call('window_exists', { label: o.label })) {
      await host.call('window_action', { action: 'focus', label: o.label });
      return 'focused';
    }
    await host.call('open_window', o);
    return 'opened';
  }, options);

const POPOUT = {
  label: 'conv-42',
  url: 'index.html?popout=42',
  title: 'Geral',
  width: 520,
  height: 720,
  minWidth: 380,
  minHeight: 480,
};

async function windowStates(title) {
  const { stdout } = await run('xdotool', ['search', '--name', `^${title}$`]);
  const ids = stdout.trim().split('\n');
  return Promise.all(
    ids.map(async (id) => (await run('xprop', ['-id', id, '_NET_WM_STATE'])).stdout),
  );
}

async function activeWindow() {
  return (await run('xdotool', ['getactivewindow'])).stdout.trim();
}

describe('windows opened by the UI', () => {
  let host;
  let main;

  before(async () => {
    host = await launchHost();
    main = host.page;
  });

  after(async () => {
    await stopHost(host);
  });

  const pageOf = async (urlPart) =>
    (
      await host.browser.waitForTarget((t) => t.url().includes(urlPart), {
        timeout: UI_TIMEOUT_MS,
      })
    ).page();

  const pagesWith = (urlPart) =>
    host.browser.targets().filter((t) => t.type() === 'page' && t.url().includes(urlPart)).length;

  test('a popped-out conversation opened twice is focused, not duplicated', async () => {
    assert.equal(await openOrFocus(main, POPOUT), 'opened');
    await pageOf('popout=42');
    await call(main, 'window_action', { action: 'focus' });
    await eventually(
      async () => !(await call(main, 'window_geometry', { label: 'conv-42' })).focused,
      'the main window to take the focus',
    );

    assert.equal(await openOrFocus(main, POPOUT), 'focused');
    await eventually(
      async () => (await call(main, 'window_geometry', { label: 'conv-42' })).focused,
      'the pop-out to take the focus',
    );
    assert.equal(pagesWith('popout=42'), 1);
    assert.match(await failure(main, 'open_window', POPOUT), /já existe uma janela/);
  });

  test('events reach the listening windows of the UI, and a foreign label is refused', async () => {
    const popout = await pageOf('popout=42');
    await main.evaluate(async (event) => {
      window.__received = [];
      window.__stop = await window.__KORVEL_HOST__.on(event, (p) => window.__received.push(p));
    }, EVENT);

    await call(main, 'open_window', { ...POPOUT, label: 'evil', url: 'index.html?popout=evil' });
    const evil = await pageOf('popout=evil');
    await evil.waitForFunction(() => window.__KORVEL_HOST__ !== undefined);
    assert.equal(await call(evil, 'window_label'), 'evil');
    assert.equal(typeof (await call(evil, 'get_config')).theme, 'string');
    assert.match(
      await failure(evil, 'open_window', { ...POPOUT, label: 'conv-evil' }),
      /^operação não permitida para a janela evil$/,
    );
    const listened = await evil.evaluate((event) =>
      window.__KORVEL_HOST__
        .on(event, () => undefined)
        .then(
          () => 'listening',
          (error) => error.message,
        ),
    );
    assert.match(listened, /^operação não permitida/);
    assert.equal(await call(main, 'window_exists', { label: 'conv-evil' }), false);

    await call(popout, 'emit_event', { event: EVENT, payload: { id: 7 } });
    await eventually(() => main.evaluate(() => window.__received.length === 1), 'the event');
    await main.evaluate(() => window.__stop());
    await call(popout, 'emit_event', { event: EVENT, payload: { id: 8 } });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(await main.evaluate(() => window.__received), [{ id: 7 }]);

    for (const label of ['evil', 'conv-42']) {
      await call(main, 'window_action', { action: 'close', label });
    }
    await eventually(
      async () => !(await call(main, 'window_exists', { label: 'evil' })),
      'the closed window to go',
    );
    await eventually(() => pagesWith('popout=') === 0, 'the closed pages to go');
  });

  test('two call toasts stack at the bottom right, on top and without the focus', async () => {
    const focusedBefore = await activeWindow();
    const monitor = await call(main, 'current_monitor');
    const f = monitor.scaleFactor;
    const [X, Y, W, H] = [monitor.x / f, monitor.y / f, monitor.width / f, monitor.height / f];
    const height = 132;
    const expected = [0, 1].map((slot) => ({
      x: Math.round(X + W - 366 - 18),
      y: Math.round(Y + H - height - 54 - slot * (height + 12)),
    }));
    for (const [slot, place] of expected.entries()) {
      await call(main, 'open_window', {
        label: `mtoast-call-${slot}`,
        url: `index.html?toast=1&kind=call&id=${slot}&title=Ana`,
        title: 'Ana',
        width: 366,
        height,
        ...place,
        decorations: false,
        resizable: false,
        alwaysOnTop: true,
        skipTaskbar: true,
        focus: false,
        transparent: true,
      });
    }
    await eventually(async () => {
      const placed = await Promise.all(
        [0, 1].map((slot) => call(main, 'window_geometry', { label: `mtoast-call-${slot}` })),
      );
      return placed.every((g, slot) => g.x === expected[slot].x && g.y === expected[slot].y);
    }, 'the toasts at their places');
    assert.deepEqual(expected[0].y - expected[1].y, 144);

    const states = await windowStates('Ana');
    assert.equal(states.length, 2);
    for (const state of states) {
      assert.match(state, /_NET_WM_STATE_ABOVE/);
      assert.match(state, /_NET_WM_STATE_SKIP_TASKBAR/);
    }
    for (const slot of [0, 1]) {
      const g = await call(main, 'window_geometry', { label: `mtoast-call-${slot}` });
      assert.deepEqual([g.focused, g.alwaysOnTop], [false, true]);
    }
    assert.equal(await activeWindow(), focusedBefore);

    // The opener hears when a toast has gone, to free its place.
    await main.evaluate(async () => {
      window.__gone = [];
      await window.__KORVEL_HOST__.on('korvel://window-destroyed', (p) =>
        window.__gone.push(p.label),
      );
    });
    for (const slot of [0, 1]) {
      await call(main, 'window_action', { action: 'close', label: `mtoast-call-${slot}` });
    }
    await eventually(
      () => main.evaluate(() => window.__gone.length === 2),
      'both toasts reported gone',
    );
    assert.deepEqual((await main.evaluate(() => window.__gone)).sort(), [
      'mtoast-call-0',
      'mtoast-call-1',
    ]);
  });
});
