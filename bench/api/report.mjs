// Side-by-side tables of a run, in Markdown.
const P99_TARGET_MS = 10;

export const fixed = (value, digits = 1) =>
  value === null || value === undefined ? '—' : value.toFixed(digits);

export function table(header, rows) {
  return [
    `| ${header.join(' | ')} |`,
    `|${header.map(() => '---').join('|')}|`,
    ...rows.map((cells) => `| ${cells.join(' | ')} |`),
  ].join('\n');
}

export const latencies = (r) =>
  `${fixed(r.p50, 2)} / ${fixed(r.p90, 2)} / ${fixed(r.p99, 2)} / ${fixed(r.max, 1)}`;
export const machine = (r) =>
  `${fixed(r.machine.busyShare * 100, 0)} % busy, load ${fixed(r.machine.loadAverage, 1)} on ${r.machine.cores} cores`;

export const SIDE_NAMES = [
  ['korvel', 'korvel-server'],
  ['reference', 'reference (Fastify + pg)'],
];

// One endpoint's fixed-rate and maximum-throughput figures, a column a side.
export function endpointTable(results, endpoint, { rate, seconds, concurrency }) {
  const column = (cell) => SIDE_NAMES.map(([side]) => cell(results[side][endpoint]));
  return table(
    ['', ...SIDE_NAMES.map(([, name]) => name)],
    [
      [
        `${rate}/s for ${seconds} s: p50 / p90 / p99 / max (ms)`,
        ...column((r) => latencies(r.fixedRate)),
      ],
      ['  answered / errors', ...column((r) => `${r.fixedRate.count} / ${r.fixedRate.errors}`)],
      ['  generator late by at most (ms)', ...column((r) => fixed(r.fixedRate.worstSendLagMs, 1))],
      [
        '  server CPU per request (ms)',
        ...column((r) => fixed(r.fixedRate.serverCpuMsPerRequest, 2)),
      ],
      ['  machine meanwhile', ...column((r) => machine(r.fixedRate))],
      [
        `maximum throughput, ${concurrency} callers (requests/s)`,
        ...column((r) => fixed(r.maximum.perSecond, 0)),
      ],
      ['  p50 / p90 / p99 / max there (ms)', ...column((r) => latencies(r.maximum))],
      ['  errors', ...column((r) => String(r.maximum.errors))],
      [
        '  server CPU per request (ms)',
        ...column((r) => fixed(r.maximum.serverCpuMsPerRequest, 2)),
      ],
      ['  machine meanwhile', ...column((r) => machine(r.maximum))],
    ],
  );
}

export function p99Verdict(what, p99, targetMs) {
  const verdict = p99 !== null && p99 <= targetMs ? 'met' : 'NOT met';
  return `${what}: p99 ${fixed(p99, 2)} ms (target ≤ ${targetMs} ms) — ${verdict}`;
}

export function formatReport({ date, settings, responseBytes, results }) {
  return [
    `GET /api/korvel/channels, viewer in ${settings.conversations} conversations, ${responseBytes} bytes ` +
      `per answer; ${date}`,
    '',
    endpointTable(results, 'channels', settings),
    '',
    p99Verdict(
      `korvel-server at ${settings.rate}/s`,
      results.korvel.channels.fixedRate.p99,
      P99_TARGET_MS,
    ),
  ].join('\n');
}
