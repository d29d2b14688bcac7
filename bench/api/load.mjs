// The load generator, the same for both sides: requests over keep-alive connections (an undici Pool),
// either open-loop at a fixed rate or closed-loop as fast as answers come back. Every phase is bounded: it
// sends until its end, then waits at most a grace period for the answers still out; those it gives up on are
// counted as not answered in time, never dropped, so a side whose backlog outgrows what it can answer shows it.
import { setMaxListeners } from 'node:events';
import { Pool } from 'undici';
import { nowMs, sleep } from '../realtime/clock.mjs';

const REQUEST_TIMEOUT_MS = 10_000;
export const DEFAULT_GRACE_SECONDS = 10;

// How a request ended: a complete 200, any other answer or a broken connection, or no answer in time.
const ANSWERED = 'answered';
const FAILED = 'failed';
const UNANSWERED = 'unanswered';

const GAVE_UP = new Set(['UND_ERR_ABORTED', 'UND_ERR_HEADERS_TIMEOUT', 'UND_ERR_BODY_TIMEOUT']);

// `describe(n, due)` gives the n-th request: { method, path, body? } (due: when an open loop meant to send it).
export function openTarget(url, token, connections, describe) {
  const pool = new Pool(url, {
    connections,
    pipelining: 1,
    headersTimeout: REQUEST_TIMEOUT_MS,
    bodyTimeout: REQUEST_TIMEOUT_MS,
  });
  const headers = { authorization: `Bearer ${token}`, 'content-type': 'application/json' };
  return {
    // Resolves to ANSWERED, FAILED or UNANSWERED (timed out, or abandoned through `signal`); never rejects.
    async send(n, due, signal) {
      try {
        const { method, path, body: json } = describe(n, due);
        const { statusCode, body } = await pool.request({
          method,
          path,
          headers,
          body: json === undefined ? undefined : JSON.stringify(json),
          signal,
        });
        const bytes = await body.arrayBuffer();
        return statusCode === 200 && bytes.byteLength > 0 ? ANSWERED : FAILED;
      } catch (error) {
        return GAVE_UP.has(error.code) || signal?.aborted ? UNANSWERED : FAILED;
      }
    },
    close: () => pool.close(),
  };
}

// Percentiles by the nearest-rank rule over every request of a phase, the unanswered ones counted as slower
// than any answer: a percentile that falls among them is null (unknown, longer than the grace period).
export function summarise(latencies, unanswered = 0) {
  const sorted = Float64Array.from(latencies).sort();
  const total = sorted.length + unanswered;
  const rank = (p) => {
    const index = Math.max(0, Math.ceil((p / 100) * total) - 1);
    return index < sorted.length ? sorted[index] : null;
  };
  if (total === 0) return { count: 0, unanswered, p50: null, p90: null, p99: null, max: null };
  return {
    count: sorted.length,
    unanswered,
    p50: rank(50),
    p90: rank(90),
    p99: rank(99),
    max: unanswered > 0 ? null : sorted[sorted.length - 1],
  };
}

// Tallies the requests of one phase, and gives up on those still out at its deadline.
function phaseTally(target) {
  const latencies = [];
  const pending = new Set();
  const abandon = new AbortController();
  setMaxListeners(0, abandon.signal); // one listener per request still out
  let errors = 0;
  let unanswered = 0;
  return {
    // `since`: what the latency is counted from.
    send(n, since) {
      const request = target.send(n, since, abandon.signal).then((outcome) => {
        pending.delete(request);
        if (outcome === ANSWERED) latencies.push(nowMs() - since);
        else if (outcome === FAILED) errors++;
        else unanswered++;
      });
      pending.add(request);
      return request;
    },
    // Waits for `work` (by default the requests still out) until `deadline`, then abandons what is left.
    async settle(deadline, work = Promise.all(pending)) {
      let timer;
      await Promise.race([
        work,
        new Promise((resolve) => {
          timer = setTimeout(resolve, Math.max(0, deadline - nowMs()));
        }),
      ]);
      clearTimeout(timer);
      abandon.abort();
      await Promise.all([work, ...pending]);
    },
    summary: () => ({ ...summarise(latencies, unanswered), errors }),
  };
}

// Open loop: request n is due at start + n/rate whatever happened before it, and its latency runs from that
// due time, so time a request spent waiting behind a stalled one (or behind the generator) is counted.
export async function openLoop(target, { rate, seconds, graceSeconds = DEFAULT_GRACE_SECONDS }) {
  const total = Math.round(rate * seconds);
  const intervalMs = 1000 / rate;
  const tally = phaseTally(target);
  let worstSendLagMs = 0;
  const start = nowMs() + 5;
  for (let n = 0; n < total;) {
    const now = nowMs();
    for (; n < total && start + n * intervalMs <= now; n++) {
      const due = start + n * intervalMs;
      worstSendLagMs = Math.max(worstSendLagMs, now - due);
      tally.send(n, due);
    }
    if (n < total) await sleep(Math.max(0, start + n * intervalMs - nowMs()));
  }
  await tally.settle(start + seconds * 1000 + graceSeconds * 1000);
  return {
    ...tally.summary(),
    worstSendLagMs,
    graceSeconds,
    seconds: (nowMs() - start) / 1000,
  };
}

// Closed loop: `concurrency` callers each send their next request as soon as the previous one is answered.
export async function closedLoop(
  target,
  { concurrency, seconds, graceSeconds = DEFAULT_GRACE_SECONDS },
) {
  const tally = phaseTally(target);
  const start = nowMs();
  const end = start + seconds * 1000;
  let n = 0;
  const callers = Array.from({ length: concurrency }, async () => {
    while (nowMs() < end) await tally.send(n++, nowMs());
  });
  await tally.settle(end + graceSeconds * 1000, Promise.all(callers));
  const elapsed = (nowMs() - start) / 1000;
  const summary = tally.summary();
  return { ...summary, graceSeconds, seconds: elapsed, perSecond: summary.count / elapsed };
}
