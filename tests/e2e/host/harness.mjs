// Starting and stopping the real host for the end-to-end tests, and the test doubles of the desktop.
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';

export const START_TIMEOUT_MS = 30_000;
const STOP_TIMEOUT_MS = 10_000;
export const UI_TIMEOUT_MS = 40_000;
const runFile = promisify(execFile);

export function requiredEnv(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is set by run.sh`);
  return value;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A running host process and the puppeteer page of its main window. */
export async function launchHost(program = requiredEnv('KORVEL_BIN')) {
  const debugPort = await freePort();
  const child = spawn(program, [], {
    env: {
      ...process.env,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      // Camera and microphone for the media permission, without devices on the test machine.
      QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk.toString()));
  const exited = new Promise((resolve) =>
    child.once('exit', (code, signal) => resolve({ code, signal })),
  );

  const deadline = Date.now() + START_TIMEOUT_MS;
  let browser;
  while (!browser) {
    if (child.exitCode !== null) throw new Error(`host exited with ${child.exitCode}\n${stderr}`);
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`host did not open remote debugging in time\n${stderr}`);
    }
    try {
      browser = await puppeteer.connect({
        browserURL: `http://127.0.0.1:${debugPort}`,
        defaultViewport: null,
      });
    } catch {
      await sleep(200);
    }
  }
  const target = await browser.waitForTarget((t) => t.url().startsWith('app://ui/'), {
    timeout: UI_TIMEOUT_MS,
  });
  const page = await target.page();
  return { child, browser, page, exited, stderr: () => stderr };
}

/** Stops the host by its PID and answers how it ended. */
export async function stopHost(host) {
  if (!host) return undefined;
  host.browser.disconnect();
  if (host.child.exitCode === null && host.child.signalCode === null) {
    process.kill(host.child.pid, 'SIGTERM');
  }
  const timer = setTimeout(() => process.kill(host.child.pid, 'SIGKILL'), STOP_TIMEOUT_MS);
  const ended = await host.exited;
  clearTimeout(timer);
  return ended;
}

const FAKE_DESKTOP = new URL('./fake_desktop.py', import.meta.url).pathname;

/** Runs the fake desktop's client side (tray queries and clicks) and answers its output. */
export async function desktop(...args) {
  const { stdout } = await runFile('/usr/bin/python3', [FAKE_DESKTOP, ...args]);
  return stdout;
}

/** The events the fake desktop services logged, oldest first. */
export function desktopEvents() {
  const log = `${requiredEnv('KORVEL_E2E_WORK')}/desktop.log`;
  return readFileSync(log, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

/** Polls `probe` until it answers something truthy, and answers that. */
export async function eventually(probe, what, timeoutMs = UI_TIMEOUT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/**
 * X window ids whose title is `title`, or — for the program's own name — the main window's title with
 * the unread count in front ("(3) Korvel"), which the signed-in page sets. Hidden windows are left out
 * unless `visible` is false.
 */
export async function windowsTitled(title, { visible = true } = {}) {
  const pattern = title === 'Korvel' ? '^(\\([0-9]+\\+?\\) )?Korvel$' : `^${title}$`;
  const args = ['search', ...(visible ? ['--onlyvisible'] : []), '--name', pattern];
  try {
    const { stdout } = await runFile('xdotool', args);
    return stdout.trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool fails when nothing matches
  }
}
