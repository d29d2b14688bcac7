// The run's two side-by-side tables, in Markdown.
const fixed = (value, digits = 0) =>
  value === null || value === undefined || Number.isNaN(value) ? '—' : value.toFixed(digits);

function table(results, rows) {
  return [
    `| | ${results.map((r) => r.name).join(' | ')} |`,
    `|---|${results.map(() => '---:').join('|')}|`,
    ...rows.map(([label, cell]) => `| ${label} | ${results.map(cell).join(' | ')} |`),
  ];
}

const micros = (ms) => (ms === null || ms === undefined ? '—' : fixed(ms * 1000));

const spreadText = (spread) =>
  Object.entries(spread)
    .map(([name, count]) => `${name}: ${count}`)
    .join(', ');

function realtimeTable(settings, results) {
  return table(results, [
    ['machine load average before (1 min)', (r) => fixed(r.loadBefore, 2)],
    [`${settings.connections} sockets: all connected (ms)`, (r) => fixed(r.connect.allConnectedMs)],
    [
      `${settings.connections} sockets: connected and subscribed (ms)`,
      (r) => fixed(r.connect.subscribedMs),
    ],
    ['refused or failed connections', (r) => String(r.connect.failed)],
    ['connections accepted per node (the sender is one of a)', (r) => spreadText(r.spread)],
    ['connect and subscribe: nodes CPU, summed (ms)', (r) => fixed(r.connectCpu.nodesMs)],
    ['connect and subscribe: HAProxy CPU (ms)', (r) => fixed(r.connectCpu.balancerMs)],
    [
      'presence announcements received by the crowd',
      (r) =>
        r.presence.settled ? String(r.presence.received) : `${r.presence.received} (still coming)`,
    ],
    ['presence announcements heard twice', (r) => String(r.presence.duplicates)],
    [
      `burst: ${settings.burst} typing signals to a room of ${settings.roomSize}, deliveries/s`,
      (r) => fixed(r.burst.perSecond),
    ],
    ['burst: deliveries received / expected', (r) => `${r.burst.deliveries} / ${r.burst.expected}`],
    ['burst: nodes CPU, summed (ms)', (r) => fixed(r.burst.serverCpuMs)],
    ['burst: HAProxy CPU (ms)', (r) => fixed(r.burst.balancerCpuMs)],
    ['burst: generator CPU (ms)', (r) => fixed(r.burst.generatorCpuMs)],
  ]);
}

function apiTable(settings, results) {
  return table(results, [
    ['requests answered / errors', (r) => `${r.count} / ${r.errors}`],
    ['p50 (ms)', (r) => fixed(r.p50, 2)],
    ['p90 (ms)', (r) => fixed(r.p90, 2)],
    ['p99 (ms)', (r) => fixed(r.p99, 2)],
    ['max (ms)', (r) => fixed(r.max, 2)],
    ["generator's worst lateness in sending (ms)", (r) => fixed(r.worstSendLagMs, 2)],
    ['korvel-server CPU per request (µs)', (r) => micros(r.serverCpuMsPerRequest)],
    ['PostgreSQL CPU per request (µs)', (r) => micros(r.databaseCpuMsPerRequest)],
    ['machine busy meanwhile (all cores)', (r) => `${fixed(r.machine.busyShare * 100)} %`],
    ['machine load average after (1 min)', (r) => fixed(r.machine.loadAverage, 2)],
  ]).concat([
    '',
    `${settings.apiRate} requests/s for ${settings.apiSeconds} s, open loop over ${settings.apiConnections} keep-alive connections, latency from each request's due time.`,
  ]);
}

export function formatReport(settings, { realtime, api }) {
  const parts = [];
  if (realtime) {
    parts.push(
      '### Realtime: one node, and two nodes behind HAProxy',
      '',
      ...realtimeTable(settings, realtime),
    );
  }
  if (api) {
    if (parts.length > 0) parts.push('');
    parts.push(
      '### GET /api/korvel/me: one node on SQLite, and on PostgreSQL',
      '',
      ...apiTable(settings, api),
    );
  }
  return parts.join('\n');
}
