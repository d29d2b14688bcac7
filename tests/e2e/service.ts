import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { test } from '@playwright/test';

const READY_LINE = /^korvel-server listening on (http:\/\/\S+)$/;
const START_TIMEOUT_MS = 20_000;
const STOP_TIMEOUT_MS = 5_000;

export const BRUNO = { email: 'bruno.costa@demo.korvel.test', name: 'Bruno Costa' };

export interface RunningService {
  url: string;
  /** The password of every demo account, fresh for each service. */
  password: string;
  /** Stops the service (SIGTERM, by its own process id) until `start` is called. */
  stop: () => Promise<void>;
  /** Starts it again on the same address with the same database. */
  start: () => Promise<void>;
  /** The folder where the service writes the e-mails and texts it would send (one JSON file each). */
  outbox: string;
}

interface Options {
  sessionTtlSeconds?: number;
}

function requiredEnv(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must point at the build to test`);
  return value;
}

function waitForAddress(child: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    let stderr = '';
    child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    const timer = setTimeout(
      () => reject(new Error(`service did not start in time\n${stderr}`)),
      START_TIMEOUT_MS,
    );
    createInterface({ input: child.stdout! }).on('line', (line) => {
      const match = READY_LINE.exec(line);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`service exited with ${code} before listening\n${stderr}`));
    });
  });
}

function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.pid === undefined) return Promise.resolve();
  const pid = child.pid;
  return new Promise((resolve) => {
    const force = setTimeout(() => process.kill(pid, 'SIGKILL'), STOP_TIMEOUT_MS);
    child.once('exit', () => {
      clearTimeout(force);
      resolve();
    });
    process.kill(pid, 'SIGTERM');
  });
}

/**
 * Starts one real service with a fresh demo database for the calling test file and stops it, by its
 * own process id, when the file is done.
 */
export function serviceForThisFile(options: Options = {}): () => RunningService {
  let running: RunningService | undefined;
  let child: ChildProcess | undefined;
  let dataDir = '';

  test.beforeAll(async () => {
    dataDir = await mkdtemp(join(tmpdir(), 'korvel-e2e-'));
    const password = randomBytes(12).toString('base64url');
    const args = (listen: string) => {
      const list = [
        '--listen',
        listen,
        '--database',
        join(dataDir, 'korvel.db'),
        '--seed',
        'demo',
        '--demo-password',
        password,
        '--web-root',
        requiredEnv('KORVEL_WEB_ROOT'),
        '--outbox-dir',
        join(dataDir, 'outbox'),
      ];
      if (options.sessionTtlSeconds !== undefined) {
        list.push('--session-ttl', String(options.sessionTtlSeconds));
      }
      return list;
    };
    const launch = async (listen: string) => {
      child = spawn(requiredEnv('KORVEL_SERVER_BIN'), args(listen), {
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      return waitForAddress(child);
    };
    const url = await launch('127.0.0.1:0');
    running = {
      url,
      password,
      outbox: join(dataDir, 'outbox'),
      stop: async () => {
        if (child) await stop(child);
      },
      start: async () => {
        await launch(new URL(url).host);
      },
    };
  });

  test.afterAll(async () => {
    if (child) await stop(child);
    if (dataDir) await rm(dataDir, { recursive: true, force: true });
  });

  return () => {
    if (!running) throw new Error('the service is not running');
    return running;
  };
}
