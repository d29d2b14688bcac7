// The generator's worker processes behind one request/response interface: `request(type, args)` answers the
// worker's result for that command (see client_worker.mjs for the commands). Either Node processes running
// client_worker.mjs over the IPC channel, or the native worker (native/) speaking JSON lines over its stdio.
import { fork, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const here = new URL('.', import.meta.url).pathname;
export const DEFAULT_NATIVE_WORKER = join(
  here,
  '../../build/bench-realtime-native/korvel-load-worker',
);

// Matches answers to requests by id; `send` delivers one request to the worker.
function requester(send) {
  const pending = new Map();
  let nextId = 0;
  let gone = null;
  return {
    settle({ id, result, error }) {
      const waiter = pending.get(id);
      if (!waiter) return;
      pending.delete(id);
      if (error === undefined) waiter.resolve(result);
      else waiter.reject(new Error(`generator worker: ${error}`));
    },
    failAll(reason) {
      gone = reason;
      for (const waiter of pending.values()) waiter.reject(reason);
      pending.clear();
    },
    request(type, args) {
      if (gone) return Promise.reject(gone);
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        send({ id, type, args });
      });
    },
  };
}

// `count` Node processes, each holding its share of the sockets.
export function startNodeWorkers(count) {
  return Array.from({ length: count }, () => {
    const child = fork(join(here, 'client_worker.mjs'));
    const requests = requester((message) => child.send(message));
    child.on('message', (message) => requests.settle(message));
    child.once('close', (code) =>
      requests.failAll(new Error(`a generator worker exited with ${code}`)),
    );
    return { request: requests.request };
  });
}

// One native process holding every socket on `threads` I/O threads.
export function startNativeWorkers(binary, threads) {
  const child = spawn(binary, ['--threads', String(threads)], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const requests = requester((message) => child.stdin.write(`${JSON.stringify(message)}\n`));
  createInterface({ input: child.stdout }).on('line', (line) => requests.settle(JSON.parse(line)));
  child.once('close', (code) =>
    requests.failAll(new Error(`the native generator exited with ${code}`)),
  );
  // A write after the exit would be an unhandled error; the exit has already failed the requests.
  child.stdin.on('error', () => {});
  return [{ request: requests.request }];
}

// How run.mjs starts the generator: checked before any server is started, so a wrong choice or a missing
// build stops the run at once.
export function workerStarter(kind, nativeBinary, count) {
  if (kind === 'node') return () => startNodeWorkers(count);
  if (kind !== 'native') throw new Error('--generator must be node or native');
  if (!existsSync(nativeBinary)) {
    throw new Error(`${nativeBinary} is missing: build it with make bench-realtime-generator`);
  }
  return () => startNativeWorkers(nativeBinary, count);
}
