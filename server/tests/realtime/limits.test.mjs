// What one hostile connection can make the service hold: binary attachments and WebSocket control replies are
// bounded, and a connection past the bound is closed while the service's memory stays put.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { connect as tcpConnect } from 'node:net';
import { after, before, describe, it } from 'node:test';
import WebSocket from 'ws';
import { DEMO_PASSWORD, signIn, startServer } from './server_process.mjs';

const MAX_BINARY_BYTES = 2 * 1024 * 1024;
// Freed memory goes back at once instead of into the address sanitizer's quarantine, so the process's size
// shows what it holds.
const LEAN_SANITIZER = { ASAN_OPTIONS: 'quarantine_size_mb=0:detect_leaks=0' };
// How much the service may grow while a client pushes tens of megabytes at it.
const RSS_MARGIN_BYTES = 24 * 1024 * 1024;

let server;
let token;
before(async () => {
  server = await startServer(
    [
      ...['--seed', 'demo', '--demo-password', DEMO_PASSWORD],
      ...['--max-binary-bytes', String(MAX_BINARY_BYTES)],
    ],
    { env: LEAN_SANITIZER },
  );
  token = await signIn(server.url, 'bruno.costa@demo.korvel.test');
});
after(() => server.stop());

function rssBytes() {
  const status = readFileSync(`/proc/${server.pid}/status`, 'utf8');
  return Number(status.match(/^VmRSS:\s+(\d+) kB$/m)[1]) * 1024;
}

// An Engine.IO connection over a WebSocket, spoken by hand; resolves once the open packet came.
async function engineSocket() {
  const ws = new WebSocket(
    `${server.url.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket`,
  );
  const messages = [];
  ws.on('message', (data, binary) => messages.push(binary ? data : data.toString()));
  const closed = new Promise((resolve) => ws.once('close', resolve));
  await new Promise((resolve, reject) => {
    ws.once('message', resolve);
    ws.once('error', reject);
  });
  return { ws, messages, closed };
}

// The same, joined to "/" with the session token.
async function signedInSocket() {
  const socket = await engineSocket();
  socket.ws.send(`40${JSON.stringify({ token })}`);
  await until(
    () => socket.messages.some((m) => typeof m === 'string' && m.startsWith('40{')),
    'the connect',
  );
  return socket;
}

async function within(promise, what, ms = 20000) {
  let timer;
  const timeout = new Promise((_resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

async function until(predicate, what) {
  for (let i = 0; i < 100; i += 1) {
    if (predicate()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`timed out waiting for ${what}`);
}

// Sends `count` binary frames of `size` bytes, or fewer when the server closes first.
async function sendBinary(ws, count, size) {
  const chunk = Buffer.alloc(size, 7);
  for (let i = 0; i < count && ws.readyState === WebSocket.OPEN; i += 1) {
    await new Promise((resolve) => ws.send(chunk, { binary: true }, () => resolve()));
  }
}

describe('binary attachments', () => {
  it('closes a connection that sends a binary packet to a namespace it did not join', async () => {
    const { ws, closed } = await engineSocket();
    // Announces many attachments: the server must not wait to gather them.
    ws.send('451000-["x",{"_placeholder":true,"num":0}]');
    await sendBinary(ws, 1, 1024);
    await within(closed, 'the close');
  });

  it('closes a connection whose pending attachments pass the bound, holding none of them', async () => {
    const before = rssBytes();
    const { ws, closed } = await signedInSocket();
    ws.send('451000-["x",{"_placeholder":true,"num":0}]');
    await sendBinary(ws, 60, 900 * 1000);
    await within(closed, 'the close');
    assert.ok(rssBytes() - before < RSS_MARGIN_BYTES, `grew by ${rssBytes() - before} bytes`);
  });

  it('still takes a binary event within the bound', async () => {
    const { ws, messages } = await signedInSocket();
    ws.send('452-["korvel:unknown",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}]');
    await sendBinary(ws, 2, 512 * 1024);
    // The connection stays usable: an Engine.IO ping is answered.
    ws.send('2');
    await until(() => messages.includes('3'), 'the pong');
    ws.close();
  });
});

describe('WebSocket control frames', () => {
  it('drops a client that pings and never reads, without holding its pongs', async () => {
    const before = rssBytes();
    const { port } = new URL(server.url);
    const socket = tcpConnect({ host: '127.0.0.1', port: Number(port) });
    await new Promise((resolve) => socket.once('connect', resolve));
    socket.write(
      'GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n' +
        'Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n',
    );
    // From here on nothing is read: the pongs pile up on the server's side.
    socket.pause();

    // Masked ping frames with the largest control payload, a thousand to a write.
    const frame = Buffer.concat([
      Buffer.from([0x89, 0x80 | 125, 1, 2, 3, 4]),
      Buffer.alloc(125, 0x61),
    ]);
    const burst = Buffer.concat(Array.from({ length: 1000 }, () => frame));
    let written = 0;
    const ended = new Promise((resolve) => {
      socket.once('error', resolve);
      socket.once('close', resolve);
    });
    let open = true;
    ended.then(() => {
      open = false;
    });
    while (open && written < 64 * 1024 * 1024) {
      const flushed = socket.write(burst);
      written += burst.length;
      if (!flushed) {
        await Promise.race([new Promise((resolve) => socket.once('drain', resolve)), ended]);
      }
    }
    socket.destroy();
    assert.ok(
      written < 64 * 1024 * 1024,
      'the server closed the connection before 64 MiB of pings',
    );
    assert.ok(rssBytes() - before < RSS_MARGIN_BYTES, `grew by ${rssBytes() - before} bytes`);
  });
});
