// The load generator's phases end on time whatever the server does, and account for every request: answered,
// failed, or still outstanding when the grace period ran out.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { closedLoop, openLoop, openTarget, summarise } from '../load.mjs';

// GET /ok answers at once, /fail answers 500, /hang never answers.
let server;
let url;
before(async () => {
  server = createServer((request, response) => {
    if (request.url === '/hang') return;
    response.statusCode = request.url === '/ok' ? 200 : 500;
    response.end('{}');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  url = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server.closeAllConnections();
  server.close();
});

// Request n goes to paths[n % paths.length]; enough connections that one left hanging holds up no other.
async function phase(paths, run) {
  const target = openTarget(url, 'token', 64, (n) => ({
    method: 'GET',
    path: paths[n % paths.length],
  }));
  const started = performance.now();
  try {
    return { ...(await run(target)), took: (performance.now() - started) / 1000 };
  } finally {
    await target.close();
  }
}

describe('summarise', () => {
  // 1 to 99 ms, and the requests never answered ranked after them.
  const answered = Array.from({ length: 99 }, (_, n) => n + 1);
  for (const { unanswered, p90, p99, max } of [
    { unanswered: 0, p90: 90, p99: 99, max: 99 },
    { unanswered: 1, p90: 90, p99: 99, max: null },
    { unanswered: 2, p90: 91, p99: null, max: null },
    { unanswered: 99, p90: null, p99: null, max: null },
  ]) {
    test(`${unanswered} of them unanswered`, () => {
      const summary = summarise(answered, unanswered);
      assert.deepEqual(
        {
          count: summary.count,
          unanswered: summary.unanswered,
          p90: summary.p90,
          p99: summary.p99,
        },
        { count: 99, unanswered, p90, p99 },
      );
      assert.equal(summary.max, max);
    });
  }
});

describe('a phase ends at its length plus the grace period', () => {
  const bound = (seconds, grace) => seconds + grace + 1.5; // the generator's own slack

  test('open loop: the requests never answered are counted as such, not waited for', async () => {
    const result = await phase(['/ok', '/hang', '/fail', '/ok'], (target) =>
      openLoop(target, { rate: 40, seconds: 1, graceSeconds: 0.5 }),
    );
    assert.ok(result.took < bound(1, 0.5), `took ${result.took} s`);
    assert.deepEqual([result.count, result.errors, result.unanswered], [20, 10, 10]);
    assert.equal(result.p99, null); // a quarter unanswered: the tail is unknown
    assert.ok(result.p50 >= 0);
  });

  test('closed loop: callers stuck on a request are given up on at the deadline', async () => {
    const result = await phase(['/hang'], (target) =>
      closedLoop(target, { concurrency: 4, seconds: 0.5, graceSeconds: 0.5 }),
    );
    assert.ok(result.took < bound(0.5, 0.5), `took ${result.took} s`);
    assert.deepEqual([result.count, result.errors, result.unanswered], [0, 0, 4]);
    assert.equal(result.perSecond, 0);
  });

  test('closed loop: answers within the grace period still count', async () => {
    const result = await phase(['/ok'], (target) =>
      closedLoop(target, { concurrency: 2, seconds: 0.3, graceSeconds: 0.5 }),
    );
    assert.ok(result.count > 0);
    assert.deepEqual([result.errors, result.unanswered], [0, 0]);
    assert.ok(result.max !== null && result.p99 <= result.max);
  });
});
