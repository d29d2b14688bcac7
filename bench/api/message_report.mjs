// The side-by-side tables of a run of the message benchmark, in Markdown, with each target's verdict, and
// each side's figures of a phase as soon as it ends.
import {
  endpointTable,
  fixed,
  latencies,
  latency,
  machine,
  p99Verdict,
  PHASE_TITLES,
  phaseFigures,
  phaseRows,
  resultNotes,
  sideBySide,
  SIDE_NAMES,
  table,
} from './report.mjs';

const PAGE_P99_MS = 10;
const THROUGHPUT_RATIO = 3;
const SEARCH_P99_MS = 50;
const DELIVERY_P99_MS = 20;

const ENDPOINT_TITLES = {
  newestPage: 'newest page',
  olderPage: 'a page half-way back',
  search: 'search',
  delivery: 'send to delivery',
};

function deliveryRows(settings) {
  return [
    [
      `${settings.sendRate} sends/s for ${settings.seconds} s to ${settings.subscribers} sockets: ` +
        'p50 / p90 / p99 / max (ms)',
      latencies,
    ],
    ['  deliveries / missing', (r) => `${r.count} / ${r.unanswered}`],
    [
      '  sends answered / failed / not answered in time',
      (r) => `${r.sends.count} / ${r.sends.errors} / ${r.sends.unanswered}`,
    ],
    [
      '  send answered, p50 / p99 (ms)',
      (r) => `${latency(r.sends, r.sends.p50)} / ${latency(r.sends, r.sends.p99)}`,
    ],
    ['  server CPU per delivery (ms)', (r) => fixed(r.serverCpuMsPerRequest, 3)],
    ['  machine meanwhile', machine],
  ];
}

const searchSettings = (settings) => ({ ...settings, rate: settings.searchRate });

// One side's figures of a phase, as takeTurns hands them over.
export function formatPhaseFigures(settings, { side, endpoint, phase, figures }) {
  const rows =
    endpoint === 'delivery'
      ? deliveryRows(settings)
      : phaseRows(phase, endpoint === 'search' ? searchSettings(settings) : settings);
  const title = `${ENDPOINT_TITLES[endpoint]}, ${PHASE_TITLES[phase]}`;
  return phaseFigures(title, side, rows, figures);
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
    endpointTable(results, 'search', searchSettings(settings)),
    '',
    '### Send to delivery: POST …/channels/{id}/messages to "korvel:message" on every socket',
    '',
    sideBySide(deliveryRows(settings), (side) => results[side].delivery.fixedRate),
    '',
    ...resultNotes(results),
    p99Verdict(`newest page at ${settings.rate}/s`, korvel.newestPage.fixedRate, PAGE_P99_MS),
    throughputVerdict(results, 'newestPage'),
    p99Verdict(`older page at ${settings.rate}/s`, korvel.olderPage.fixedRate, PAGE_P99_MS),
    throughputVerdict(results, 'olderPage'),
    p99Verdict(`search at ${settings.searchRate}/s`, korvel.search.fixedRate, SEARCH_P99_MS),
    p99Verdict(
      `delivery at ${settings.sendRate}/s to ${settings.subscribers}`,
      korvel.delivery.fixedRate,
      DELIVERY_P99_MS,
    ),
  ].join('\n');
}
