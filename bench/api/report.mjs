// The side-by-side table of one run, in Markdown.
const P99_TARGET_MS = 10;

const fixed = (value, digits = 1) =>
  value === null || value === undefined ? '—' : value.toFixed(digits);

function table(header, rows) {
  return [
    `| ${header.join(' | ')} |`,
    `|${header.map(() => '---').join('|')}|`,
    ...rows.map((cells) => `| ${cells.join(' | ')} |`),
  ].join('\n');
}

const latencies = (r) =>
  `${fixed(r.p50, 2)} / ${fixed(r.p90, 2)} / ${fixed(r.p99, 2)} / ${fixed(r.max, 1)}`;
const machine = (r) =>
  `${fixed(r.machine.busyShare * 100, 0)} % busy, load ${fixed(r.machine.loadAverage, 1)} on ${r.machine.cores} cores`;

export function formatReport({ date, settings, responseBytes, results }) {
  const sides = [
    ['korvel-server', results.korvel],
    ['reference (Fastify + pg)', results.reference],
  ];
  const column = (cell) => sides.map(([, result]) => cell(result));
  const korvelP99 = results.korvel.fixedRate.p99;
  const verdict = korvelP99 !== null && korvelP99 <= P99_TARGET_MS ? 'met' : 'NOT met';
  return [
    `GET /api/korvel/channels, viewer in ${settings.conversations} conversations, ${responseBytes} bytes ` +
      `per answer; ${date}`,
    '',
    table(
      ['', ...sides.map(([name]) => name)],
      [
        [
          `${settings.rate}/s for ${settings.seconds} s: p50 / p90 / p99 / max (ms)`,
          ...column((r) => latencies(r.fixedRate)),
        ],
        ['  answered / errors', ...column((r) => `${r.fixedRate.count} / ${r.fixedRate.errors}`)],
        [
          '  generator late by at most (ms)',
          ...column((r) => fixed(r.fixedRate.worstSendLagMs, 1)),
        ],
        [
          '  server CPU per request (ms)',
          ...column((r) => fixed(r.fixedRate.serverCpuMsPerRequest, 2)),
        ],
        ['  machine meanwhile', ...column((r) => machine(r.fixedRate))],
        [
          `maximum throughput, ${settings.concurrency} callers (requests/s)`,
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
    ),
    '',
    `korvel-server p99 ≤ ${P99_TARGET_MS} ms at ${settings.rate}/s: ${fixed(korvelP99, 2)} ms — ${verdict}`,
  ].join('\n');
}
