// Starts the real korvel-server on a free port and hands back its address.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { endWithThisProcess } from './reap.mjs';

const BIN = process.env.KORVEL_SERVER_BIN;
if (!BIN) throw new Error('KORVEL_SERVER_BIN must name the korvel-server binary');

export const DEMO_PASSWORD = 'realtime-test-password';

// `database` lets several servers share one database file; by default each gets a fresh one.
// `env` adds to the environment the server runs in.
export async function startServer(extraArgs = [], { database, env } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'korvel-realtime-'));
  const child = endWithThisProcess(
    spawn(
      BIN,
      [
        '--listen',
        '127.0.0.1:0',
        '--database',
        database ?? join(folder, 'korvel.db'),
        ...extraArgs,
      ],
      {
        stdio: ['ignore', 'pipe', 'inherit'],
        env: { ...process.env, ...env },
      },
    ),
  );
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(/korvel-server listening on (http:\/\/\S+)/);
      if (match) resolve(match[1]);
    });
    child.on('exit', (code) => reject(new Error(`korvel-server exited with ${code}`)));
  });
  return {
    url,
    pid: child.pid,
    // SIGKILL ends it without a goodbye, as a crash would.
    async stop(signal = 'SIGTERM') {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.on('exit', resolve));
        child.kill(signal);
        await exited;
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export function startConformanceServer() {
  return startServer(['--protocol-conformance']);
}

export function startDemoServer() {
  return startServer(['--seed', 'demo', '--demo-password', DEMO_PASSWORD]);
}

export async function signIn(url, username) {
  const response = await fetch(`${url}/api/membership/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username, password: DEMO_PASSWORD }),
  });
  if (response.status !== 200) throw new Error(`sign-in failed: ${response.status}`);
  return (await response.json()).data.access_token;
}

export function once(emitter, event) {
  return new Promise((resolve) => emitter.once(event, (...args) => resolve(args)));
}

// The reset link's token from the newest e-mail to `address` in the service's outbox folder, waiting for it.
export async function resetToken(outbox, address) {
  for (let tries = 0; tries < 100; tries += 1) {
    const mails = readdirSync(outbox)
      .filter((name) => name.endsWith('.json'))
      .sort()
      .map((name) => JSON.parse(readFileSync(join(outbox, name), 'utf8')))
      .filter((mail) => mail.to === address && mail.text.includes('#token='));
    if (mails.length > 0) return mails.at(-1).text.match(/#token=([\w-]+)/)[1];
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no reset e-mail for ${address}`);
}
