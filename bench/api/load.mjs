// The load generator, the same for both sides: requests over keep-alive connections (an undici Pool),
// either open-loop at a fixed rate or closed-loop as fast as answers come back.
import { Pool } from 'undici';
import { nowMs, sleep } from '../realtime/clock.mjs';

const REQUEST_TIMEOUT_MS = 10_000;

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
    // Resolves true for a complete 200 answer, false for anything else; never rejects.
    async send(n, due) {
      try {
        const { method, path, body: json } = describe(n, due);
        const { statusCode, body } = await pool.request({
          method,
          path,
          headers,
          body: json === undefined ? undefined : JSON.stringify(json),
        });
        const bytes = await body.arrayBuffer();
        return statusCode === 200 && bytes.byteLength > 0;
      } catch {
        return false;
      }
    },
    close: () => pool.close(),
  };
}

// Percentiles by the nearest-rank rule over every latency of a phase.
export function summarise(latencies) {
  const sorted = Float64Array.from(latencies).sort();
  const rank = (p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
  if (sorted.length === 0) return { count: 0, p50: null, p90: null, p99: null, max: null };
  return {
    count: sorted.length,
    p50: rank(50),
    p90: rank(90),
    p99: rank(99),
    max: sorted[sorted.length - 1],
  };
}

// Open loop: request n is due at start + n/rate whatever happened before it, and its latency runs from that
// due time, so time a request spent waiting behind a stalled one (or behind the generator) is counted.
export async function openLoop(target, { rate, seconds }) {
  const total = Math.round(rate * seconds);
  const intervalMs = 1000 / rate;
  const latencies = [];
  let errors = 0;
  let worstSendLagMs = 0;
  const inFlight = [];
  const start = nowMs() + 5;
  for (let n = 0; n < total;) {
    const now = nowMs();
    for (; n < total && start + n * intervalMs <= now; n++) {
      const due = start + n * intervalMs;
      worstSendLagMs = Math.max(worstSendLagMs, now - due);
      inFlight.push(
        target.send(n, due).then((ok) => {
          if (ok) latencies.push(nowMs() - due);
          else errors++;
        }),
      );
    }
    if (n < total) await sleep(Math.max(0, start + n * intervalMs - nowMs()));
  }
  await Promise.all(inFlight);
  return { ...summarise(latencies), errors, worstSendLagMs, seconds: (nowMs() - start) / 1000 };
}

// Closed loop: `concurrency` callers each send their next request as soon as the previous one is answered.
export async function closedLoop(target, { concurrency, seconds }) {
  const latencies = [];
  let errors = 0;
  const start = nowMs();
  const end = start + seconds * 1000;
  let n = 0;
  const callers = Array.from({ length: concurrency }, async () => {
    while (nowMs() < end) {
      const sent = nowMs();
      if (await target.send(n++, sent)) latencies.push(nowMs() - sent);
      else errors++;
    }
  });
  await Promise.all(callers);
  const elapsed = (nowMs() - start) / 1000;
  return {
    ...summarise(latencies),
    errors,
    seconds: elapsed,
    perSecond: latencies.length / elapsed,
  };
}
