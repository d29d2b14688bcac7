// Idle memory of authenticated WebSockets without the crowd's presence stream: N sockets of one person on
// the demo database. Prints the server's RSS growth per connection 2 s after the last one connected.
// Usage: node idle_memory_probe.mjs KORVEL_SERVER_BIN [N=2000]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';
import { io } from 'socket.io-client';
import { sleep } from './clock.mjs';

const [serverBin, count = '2000'] = process.argv.slice(2);
const connections = Number(count);
const folder = mkdtempSync(join(tmpdir(), 'korvel-probe-'));
const password = randomBytes(12).toString('hex');
const server = spawn(
  serverBin,
  [
    ...['--listen', '127.0.0.1:0', '--database', join(folder, 'k.db'), '--seed', 'demo'],
    // every socket here belongs to one person
    ...['--max-sockets-per-person', String(connections)],
  ],
  { env: { ...process.env, KORVEL_DEMO_PASSWORD: password }, stdio: ['ignore', 'pipe', 'inherit'] },
);
const url = await new Promise((resolve) =>
  server.stdout.on('data', (data) => {
    const match = /listening on (\S+)/.exec(String(data));
    if (match) resolve(match[1]);
  }),
);
const rss = () =>
  Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.pid}/status`, 'utf8'))[1]) * 1024;

const answer = await fetch(`${url}/api/membership/auth/login`, {
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify({ username: 'bruno.costa@demo.korvel.test', password }),
});
const token = (await answer.json()).data.access_token;
await sleep(500);
const before = rss();
const sockets = [];
let connected = 0;
for (let i = 0; i < connections; i += 1) {
  const socket = io(url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token },
  });
  socket.once('connect', () => {
    connected += 1;
  });
  sockets.push(socket);
  if (i % 200 === 199) await sleep(100);
}
const deadline = Date.now() + 60_000;
while (connected < connections && Date.now() < deadline) await sleep(50);
await sleep(2000);
const after = rss();
console.log(
  `${connected} of ${connections} connected; RSS ${before} → ${after} bytes: ` +
    `${((after - before) / connections).toFixed(0)} bytes per connection`,
);
for (const socket of sockets) socket.disconnect();
server.kill('SIGTERM');
rmSync(folder, { recursive: true, force: true });
process.exit(0);
