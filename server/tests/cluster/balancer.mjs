// HAProxy with the deployment's configuration in front of two korvel-server nodes, on 127.0.0.1.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from '../realtime/redis_process.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const BALANCER_TIMEOUT_MS = 15_000;

// HAProxy in front of nodes `a` and `b` with the deployment's configuration, its addresses filled in; ready
// once it answers a request for a node (401 without a session).
export async function startBalancer(folder, nodes) {
  const port = await freePort();
  const config = readFileSync(join(ROOT, 'deploy', 'haproxy.cfg'), 'utf8')
    .replace('@LISTEN@', `127.0.0.1:${port}`)
    .replaceAll('@NODE_A@', new URL(nodes.a.url).host)
    .replaceAll('@NODE_B@', new URL(nodes.b.url).host);
  const file = join(folder, 'haproxy.cfg');
  writeFileSync(file, config);
  const child = spawn('haproxy', ['-db', '-f', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  const balancer = {
    url: `http://127.0.0.1:${port}`,
    pid: child.pid,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    },
  };
  const deadline = Date.now() + BALANCER_TIMEOUT_MS;
  for (;;) {
    try {
      if ((await fetch(`${balancer.url}/api/korvel/me`)).status === 401) return balancer;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null || Date.now() > deadline) {
      await balancer.stop();
      throw new Error('haproxy did not start');
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
