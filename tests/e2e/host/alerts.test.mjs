// Alerts in the desktop host against the real service: a message's desktop notification and launcher count,
// and the toast windows of a meeting about to start and of an incoming call, whose buttons act in the main
// window. Juliana writes and calls from this process; Bruno is signed in in the host.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { io } from 'socket.io-client';
import {
  desktopEvents,
  eventually,
  launchHost,
  requiredEnv,
  stopHost,
  UI_TIMEOUT_MS,
} from './harness.mjs';

const JULIANA = 'juliana.souza@demo.korvel.test';
const BRUNO = 'bruno.costa@demo.korvel.test';

const call = (page, command, args) =>
  page.evaluate((c, a) => window.__KORVEL_HOST__.call(c, a), command, args);

/** The service's JSON API as one person. */
function api(token) {
  return async (method, path, body) => {
    const response = await fetch(`${requiredEnv('KORVEL_E2E_SERVICE')}${path}`, {
      method,
      headers: {
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
        ...(body ? { 'Content-Type': 'application/json' } : {}),
      },
      body: body ? JSON.stringify(body) : undefined,
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };
}

async function signedIn(email) {
  const answer = await api()('POST', '/api/membership/auth/login', {
    username: email,
    password: requiredEnv('KORVEL_DEMO_PASSWORD'),
  });
  return answer.data.access_token;
}

// The input inside the <label> whose own text is `text`.
const field = (text) => `::-p-xpath(//label[.//text()[normalize-space()='${text}']]//input)`;
const rail = 'nav[aria-label="Módulos"]';

/** Bruno in the host's main window, signing in when the keyring holds no session yet. */
async function brunoInHost(page) {
  const first = await Promise.race([
    page.waitForSelector(rail, { timeout: UI_TIMEOUT_MS }).then(() => 'rail'),
    page.waitForSelector(field('E-mail'), { timeout: UI_TIMEOUT_MS }).then(() => 'sign-in'),
  ]);
  if (first === 'sign-in') {
    await page.locator(field('E-mail')).fill(BRUNO);
    await page.locator(field('Senha')).fill(requiredEnv('KORVEL_DEMO_PASSWORD'));
    await page.locator('::-p-aria(Entrar)').click();
  }
  const me = await page.waitForSelector(`${rail} .rail-me`, { timeout: UI_TIMEOUT_MS });
  assert.equal(await me.evaluate((node) => node.getAttribute('aria-label')), 'Bruno Costa');
}

/** Presses a toast's button; the toast goes away right after, so nothing waits on its page afterwards. */
async function press(toast, name) {
  const button = await toast.waitForSelector(`::-p-aria(${name})`, { timeout: UI_TIMEOUT_MS });
  await button.evaluate((node) => node.click());
}

const since = (seen, event) =>
  desktopEvents()
    .slice(seen)
    .filter((e) => e.event === event);

describe('alerts in the desktop host', () => {
  let host;
  let juliana;
  let bruno;
  let brunoId;
  let direct;
  let ringer;

  before(async () => {
    host = await launchHost();
    await brunoInHost(host.page);
    juliana = api(await signedIn(JULIANA));
    // The session the host keeps is Bruno's own; the test also signs him in to arrange his data.
    bruno = api(await signedIn(BRUNO));
    brunoId = String((await bruno('GET', '/api/korvel/me')).id);
    const channels = await juliana('GET', '/api/korvel/channels');
    direct = channels.find((c) => c.type === 'dm' && c.memberIds.map(String).includes(brunoId));
    assert.ok(direct, 'the seeded conversation of Juliana and Bruno');
  });

  after(async () => {
    ringer?.disconnect();
    await stopHost(host);
  });

  test('a message raises one desktop notification, and the launcher count drops to 0 once read', async () => {
    for (const channel of await bruno('GET', '/api/korvel/channels')) {
      await bruno('POST', `/api/korvel/channels/${channel.id}/read`);
    }
    const seen = desktopEvents().length;
    await juliana('POST', `/api/korvel/channels/${direct.id}/messages`, {
      text: 'Chegou o *contrato* [anim:nao-existe]',
    });
    await eventually(
      () => since(seen, 'LauncherEntry').some((e) => e.count === 1 && e.visible),
      'the launcher count of one unread message',
    );
    const notes = since(seen, 'Notify');
    assert.deepEqual(
      notes.map((n) => [n.summary, n.body]),
      [['Juliana Souza', 'Chegou o contrato 😊 emoji']],
    );

    const page = host.page;
    await page.locator(`${rail} ::-p-aria(Conversas)`).click();
    await page
      .locator(`::-p-xpath(//aside[@aria-label='Conversas']//button[contains(., 'Juliana Souza')])`)
      .click();
    await eventually(
      () => since(seen, 'LauncherEntry').at(-1)?.count === 0,
      'the launcher count to drop to 0',
    );
    assert.equal(since(seen, 'Notify').length, 1);
  });

  test('a reminder and a call stack as toasts, and "Recusar" reaches the caller through the main window', async () => {
    const page = host.page;
    const start = Date.now() + 5 * 60000;
    // The service keeps no agenda yet: the window's request for the next hours is answered here.
    const meeting = {
      id: 'ev-1',
      agendaId: '1',
      title: 'Revisão do contrato',
      start,
      end: start + 30 * 60000,
      allDay: false,
      isPublic: false,
      editable: true,
      attendees: [],
    };
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.isInterceptResolutionHandled()) return;
      if (new URL(request.url()).pathname === '/api/korvel/agenda') {
        const cors = {
          'Access-Control-Allow-Origin': 'app://ui',
          'Access-Control-Allow-Headers': 'authorization, content-type',
          'Access-Control-Allow-Methods': 'GET',
        };
        void request.respond(
          request.method() === 'OPTIONS'
            ? { status: 204, headers: cors }
            : {
                status: 200,
                contentType: 'application/json',
                headers: cors,
                body: JSON.stringify({ events: [meeting], canViewPublic: false }),
              },
        );
      } else {
        void request.continue();
      }
    });
    // The agenda is asked for when the window starts.
    await page.reload();
    await brunoInHost(page);
    const toastPage = async (kind) =>
      (
        await host.browser.waitForTarget((t) => t.url().includes(`toast=1&kind=${kind}`), {
          timeout: UI_TIMEOUT_MS,
        })
      ).page();
    const reminder = await toastPage('reminder');
    await reminder.waitForSelector('::-p-text(Revisão do contrato)');
    await reminder.waitForSelector('::-p-text(Começa em 5 min)');

    ringer = io(requiredEnv('KORVEL_E2E_SERVICE'), {
      forceNew: true,
      reconnection: false,
      transports: ['websocket'],
      auth: { token: await signedIn(JULIANA) },
    });
    const answers = [];
    ringer.on('korvel:call:declined', (e) => answers.push(['declined', String(e.channelId)]));
    ringer.on('korvel:call:accepted', (e) => answers.push(['accepted', String(e.channelId)]));
    await new Promise((resolve) => ringer.once('connect', resolve));
    const room = await juliana('POST', '/api/korvel/meet/room', {
      key: `call-${direct.id}`,
      title: 'Juliana Souza',
    });
    const ring = () =>
      ringer.emit('korvel:call:ring', {
        channelId: direct.id,
        toUserIds: [brunoId],
        type: 'video',
        codigo: room.codigo,
        base: room.base,
      });

    ring();
    const ringing = await toastPage('call');
    await ringing.waitForSelector('::-p-text(Chamada de vídeo recebida)');

    // Bottom right of the screen; the call above the reminder by its own height and the gap.
    const monitor = await call(page, 'current_monitor');
    const f = monitor.scaleFactor;
    const [right, bottom] = [(monitor.x + monitor.width) / f, (monitor.y + monitor.height) / f];
    const callLabel = `mtoast-call-${direct.id}`;
    const placed = {
      reminder: await call(page, 'window_geometry', {
        label: 'mtoast-reminder-ev-1',
      }),
      call: await call(page, 'window_geometry', { label: callLabel }),
    };
    assert.deepEqual(
      [placed.reminder.x, placed.reminder.y, placed.reminder.height],
      [Math.round(right - 384), Math.round(bottom - 174 - 54), 174],
    );
    assert.deepEqual(
      [placed.call.x, placed.call.y, placed.call.height],
      [Math.round(right - 384), Math.round(bottom - 132 - 54 - 144), 132],
    );
    assert.deepEqual([placed.call.focused, placed.call.alwaysOnTop], [false, true]);

    await press(ringing, 'Recusar');
    await eventually(() => answers.length === 1, 'the caller to hear the answer');
    assert.deepEqual(answers, [['declined', String(direct.id)]]);
    assert.equal(host.child.exitCode, null);
  });
});
