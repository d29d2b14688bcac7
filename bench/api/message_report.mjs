// The side-by-side tables of a run of the message benchmark, in Markdown, with each target's verdict.
import {
  endpointTable,
  fixed,
  latencies,
  machine,
  p99Verdict,
  SIDE_NAMES,
  table,
} from './report.mjs';

const PAGE_P99_MS = 10;
const THROUGHPUT_RATIO = 3;
const SEARCH_P99_MS = 50;
const DELIVERY_P99_MS = 20;

function deliveryTable(results, settings) {
  const column = (cell) => SIDE_NAMES.map(([side]) => cell(results[side].delivery.fixedRate));
  return table(
    ['', ...SIDE_NAMES.map(([, name]) => name)],
    [
      [
        `${settings.sendRate} sends/s for ${settings.seconds} s to ${settings.subscribers} sockets: ` +
          'p50 / p90 / p99 / max (ms)',
        ...column(latencies),
      ],
      ['  deliveries / missing', ...column((r) => `${r.count} / ${r.missing}`)],
      ['  sends answered / failed', ...column((r) => `${r.sends.count} / ${r.sends.errors}`)],
      [
        '  send answered, p50 / p99 (ms)',
        ...column((r) => `${fixed(r.sends.p50, 2)} / ${fixed(r.sends.p99, 2)}`),
      ],
      ['  server CPU per delivery (ms)', ...column((r) => fixed(r.serverCpuMsPerRequest, 3))],
      ['  machine meanwhile', ...column(machine)],
    ],
  );
}

function throughputVerdict(results, endpoint) {
  const [korvel, reference] = SIDE_NAMES.map(([side]) => results[side][endpoint].maximum.perSecond);
  const ratio = reference > 0 ? korvel / reference : null;
  const verdict = ratio !== null && ratio >= THROUGHPUT_RATIO ? 'met' : 'NOT met';
  return `${endpoint}: maximum throughput ${fixed(ratio, 2)}× the reference's (target ≥ ${THROUGHPUT_RATIO}×) — ${verdict}`;
}

export function formatMessagesReport({ date, settings, pageBytes, searchHits, results }) {
  const korvel = results.korvel;
  return [
    `Message endpoints, ${settings.totalMessages} messages in ${settings.conversations} conversations, ` +
      `${settings.longMessages} in the long one; ${date}`,
    '',
    `### Newest page: GET …/channels/{id}/messages?limit=50 (${pageBytes} bytes)`,
    '',
    endpointTable(results, 'newestPage', settings),
    '',
    '### A page half-way back: …/messages?limit=50&before={id}',
    '',
    endpointTable(results, 'olderPage', settings),
    '',
    `### Search: GET /api/korvel/messages/search?q=…, the queries in turn`,
    '',
    table(
      ['query', 'messages with its words', "of them in the viewer's conversations"],
      searchHits.map(({ q, all, viewer }) => [`"${q}"`, String(all), String(viewer)]),
    ),
    '',
    endpointTable(results, 'search', { ...settings, rate: settings.searchRate }),
    '',
    '### Send to delivery: POST …/channels/{id}/messages to "korvel:message" on every socket',
    '',
    deliveryTable(results, settings),
    '',
    p99Verdict(`newest page at ${settings.rate}/s`, korvel.newestPage.fixedRate.p99, PAGE_P99_MS),
    throughputVerdict(results, 'newestPage'),
    p99Verdict(`older page at ${settings.rate}/s`, korvel.olderPage.fixedRate.p99, PAGE_P99_MS),
    throughputVerdict(results, 'olderPage'),
    p99Verdict(`search at ${settings.searchRate}/s`, korvel.search.fixedRate.p99, SEARCH_P99_MS),
    p99Verdict(
      `delivery at ${settings.sendRate}/s to ${settings.subscribers}`,
      korvel.delivery.fixedRate.p99,
      DELIVERY_P99_MS,
    ),
  ].join('\n');
}
