// Starts a throw-away redis-server (no persistence) on the given port or a free one.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { createServer } from 'node:net';
import { endWithThisProcess } from './reap.mjs';

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const START_TIMEOUT_MS = 15_000;

export async function startRedis(port) {
  port ??= await freePort();
  const child = endWithThisProcess(
    spawn(
      'redis-server',
      ['--port', String(port), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no'],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    ),
  );
  await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('redis-server did not start'));
    }, START_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      seen = (seen + chunk).slice(-1000);
      if (seen.includes('Ready to accept connections')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`redis-server exited with ${code}`));
    });
  });
  child.stdout.resume();
  return {
    address: `127.0.0.1:${port}`,
    pid: child.pid,
    // One command through redis-cli, answered as its raw text.
    async command(...args) {
      const { stdout } = await promisify(execFile)('redis-cli', [
        '-p',
        String(port),
        '--raw',
        ...args,
      ]);
      return stdout.trim();
    },
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    },
  };
}
