// The side-by-side table of one benchmark run, in Markdown.
const TARGETS = {
  burstRatio: 3, // korvel-server's deliveries per second over the socket.io reference's
  p99Ms: 10,
  subscribedMs: 2000,
  idleBytes: 4096,
};

const fixed = (value, digits = 0) =>
  value === null || value === undefined ? '—' : value.toFixed(digits);

function row(label, results, cell) {
  return `| ${label} | ${results.map(cell).join(' | ')} |`;
}

function verdicts(results) {
  const korvel = results.find((r) => r.name === 'korvel');
  const reference = results.find((r) => r.name === 'socket.io');
  if (!korvel) return [];
  const met = (ok) => (ok ? 'met' : 'NOT met');
  const lines = [];
  if (reference) {
    const ratio = (korvel.burst.perSecond ?? 0) / (reference.burst.perSecond ?? Infinity);
    lines.push(
      `- burst deliveries/s ≥ ${TARGETS.burstRatio}× socket.io: ${ratio.toFixed(2)}× — ${met(ratio >= TARGETS.burstRatio)}`,
    );
  }
  lines.push(
    `- latency p99 ≤ ${TARGETS.p99Ms} ms: ${fixed(korvel.latency.p99, 2)} ms — ${met(korvel.latency.p99 <= TARGETS.p99Ms)}`,
    `- connected and subscribed ≤ ${TARGETS.subscribedMs} ms: ${fixed(korvel.connect.subscribedMs)} ms — ${met(
      korvel.connect.subscribedMs !== null && korvel.connect.subscribedMs <= TARGETS.subscribedMs,
    )}`,
    `- idle memory ≤ ${TARGETS.idleBytes} B per connection: ${fixed(korvel.idleBytesPerConnection)} B — ${met(
      korvel.idleBytesPerConnection <= TARGETS.idleBytes,
    )}`,
  );
  return lines;
}

function populationLine({ connections, people, roomSize, maxSocketsPerPerson }) {
  const each = people === connections ? 'one each' : `up to ${maxSocketsPerPerson} each`;
  return (
    `Population: ${connections} sockets of ${people} people (${each}), a room of ${roomSize} sockets; ` +
    `korvel-server ran with --max-sockets-per-person ${maxSocketsPerPerson}.`
  );
}

export function formatReport(settings, results) {
  const header = `| | ${results.map((r) => r.name).join(' | ')} |`;
  const rule = `|---|${results.map(() => '---:').join('|')}|`;
  const table = [
    header,
    rule,
    row('machine load average before the run (1 min)', results, (r) => fixed(r.loadBefore, 2)),
    row(`${settings.connections} sockets: all connected (ms)`, results, (r) =>
      fixed(r.connect.allConnectedMs),
    ),
    row(`${settings.connections} sockets: connected and subscribed (ms)`, results, (r) =>
      fixed(r.connect.subscribedMs),
    ),
    row('refused or failed connections', results, (r) => String(r.connect.failed)),
    row('presence announcements received by the crowd', results, (r) =>
      r.presence.settled ? String(r.presence.received) : `${r.presence.received} (still coming)`,
    ),
    row('presence announcements heard twice', results, (r) => String(r.presence.duplicates)),
    row('idle memory per connection (bytes of RSS)', results, (r) =>
      fixed(r.idleBytesPerConnection),
    ),
    row(
      `burst: ${settings.burst} typing signals to a room of ${settings.roomSize}, deliveries/s`,
      results,
      (r) => fixed(r.burst.perSecond),
    ),
    row(
      'burst: deliveries received / expected',
      results,
      (r) => `${r.burst.deliveries} / ${r.burst.expected}`,
    ),
    row('burst: server CPU (ms)', results, (r) => fixed(r.burst.serverCpuMs)),
    row('burst: generator CPU (ms)', results, (r) => fixed(r.burst.generatorCpuMs)),
    row(`latency at ${settings.rate}/s to ${settings.roomSize}: p50 (ms)`, results, (r) =>
      fixed(r.latency.p50, 2),
    ),
    row('latency: p99 (ms)', results, (r) => fixed(r.latency.p99, 2)),
    row('latency: max (ms)', results, (r) => fixed(r.latency.max, 2)),
    row('latency: deliveries missing', results, (r) => String(r.latency.missing)),
  ];
  return [...table, '', populationLine(settings), '', ...verdicts(results)].join('\n');
}
