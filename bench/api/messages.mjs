// Measures the message endpoints on korvel-server and on the Fastify + PostgreSQL reference in one run: a page
// of a long conversation (the newest, and one further back), the message search over many messages, and the
// time from sending a message through the API to its arrival on every socket following the conversation.
// Usage: node bench/api/messages.mjs [--korvel build/server/korvel-server] [options]; see README.md.
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { checkSameAnswers } from './answers.mjs';
import { deliveryPhase } from './delivery.mjs';
import {
  DEFAULT_KORVEL,
  endpointPhases,
  runMain,
  sidesOf,
  startKorvel,
  startReference,
  takeTurns,
  temporaryFolder,
} from './harness.mjs';
import { DEFAULT_GRACE_SECONDS } from './load.mjs';
import { formatMessagesReport, formatPhaseFigures } from './message_report.mjs';
import { buildConversations, insertMessages } from './message_population.mjs';
import { SEARCH_QUERIES } from './message_texts.mjs';
import { writeJsonReport } from './report.mjs';
import { checkSearchPlans } from './search_plans.mjs';

const { values: options } = parseArgs({
  options: {
    korvel: { type: 'string', default: DEFAULT_KORVEL },
    messages: { type: 'string', default: '1000000' },
    'conversation-messages': { type: 'string', default: '100000' },
    conversations: { type: 'string', default: '20' },
    rate: { type: 'string', default: '500' },
    'search-rate': { type: 'string', default: '100' },
    seconds: { type: 'string', default: '30' },
    warmup: { type: 'string', default: '5' },
    connections: { type: 'string', default: '32' },
    concurrency: { type: 'string', default: '16' },
    'max-seconds': { type: 'string', default: '15' },
    subscribers: { type: 'string', default: '200' },
    'send-rate': { type: 'string', default: '20' },
    grace: { type: 'string', default: String(DEFAULT_GRACE_SECONDS) },
    json: { type: 'string' },
  },
});
const settings = {
  totalMessages: Number(options.messages),
  longMessages: Number(options['conversation-messages']),
  conversations: Number(options.conversations),
  rate: Number(options.rate),
  searchRate: Number(options['search-rate']),
  seconds: Number(options.seconds),
  warmup: Number(options.warmup),
  connections: Number(options.connections),
  concurrency: Number(options.concurrency),
  maxSeconds: Number(options['max-seconds']),
  subscribers: Number(options.subscribers),
  sendRate: Number(options['send-rate']),
  graceSeconds: Number(options.grace),
};
if (settings.longMessages > settings.totalMessages || settings.conversations < 2)
  throw new Error(
    '--conversation-messages must be at most --messages, and --conversations at least 2',
  );

const pagePath = (conversationId, before, limit = 50) =>
  `/api/korvel/channels/${conversationId}/messages?limit=${limit}${before ? `&before=${before}` : ''}`;
const searchPath = (q, limit) =>
  `/api/korvel/messages/search?q=${encodeURIComponent(q)}${limit ? `&limit=${limit}` : ''}`;

// People, conversations through the API; then the messages into the stopped service's file.
async function populate(databasePath, folder, password) {
  console.error('starting korvel-server and making the people and conversations through its API…');
  const first = await startKorvel(options.korvel, databasePath, password);
  const people = await buildConversations(first.url, password, settings.conversations);
  await first.stop();
  console.error(`writing ${settings.totalMessages} messages into its database file…`);
  const started = Date.now();
  const written = insertMessages(databasePath, folder, people.conversations, settings);
  console.error(`written in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  return { ...people, ...written };
}

// Pages of the long conversation and every search query, for the viewer and for a member of her
// conversations only; a query meant to find messages must find some.
async function checkAnswers(sides, population, longId, beforeId) {
  const [viewer, other] = [population.viewer, population.senders[3]];
  const cases = [];
  for (const person of [viewer, other]) {
    cases.push(
      { label: `${person.name}'s newest page`, path: pagePath(longId), token: person.token },
      {
        label: `${person.name}'s page before ${beforeId}`,
        path: pagePath(longId, beforeId),
        token: person.token,
      },
      {
        label: `${person.name}'s newest 200`,
        path: pagePath(longId, null, 200),
        token: person.token,
      },
    );
    for (const { q } of SEARCH_QUERIES)
      cases.push({
        label: `${person.name}'s search "${q}"`,
        path: searchPath(q, 100),
        token: person.token,
      });
  }
  const answers = await checkSameAnswers(sides, cases);
  const viewerSearches = answers.slice(3, 3 + SEARCH_QUERIES.length);
  SEARCH_QUERIES.forEach(({ q }, n) => {
    // At least the messages written with its words (the demo organisation's own messages may add some).
    const expected = Math.min(100, population.hits[n].viewer);
    if (viewerSearches[n].records.length < expected)
      throw new Error(
        `the search "${q}" found ${viewerSearches[n].records.length} messages, not ${expected}`,
      );
  });
  const pages = answers.slice(0, 2).map((answer) => answer.records);
  if (pages.some((page) => page.length !== 50) || Number(pages[1].at(-1).id) >= Number(beforeId))
    throw new Error('the pages of the long conversation are not the 50 messages expected');
  return { pageBytes: answers[0].bytes };
}

async function main() {
  const folder = temporaryFolder('korvel-bench-messages-');
  const databasePath = join(folder, 'korvel.db');
  const password = randomBytes(18).toString('base64url');
  const population = await populate(databasePath, folder, password);
  const korvel = await startKorvel(options.korvel, databasePath, password);
  console.error('starting PostgreSQL and the reference…');
  const reference = await startReference(databasePath);

  const sides = sidesOf(korvel, reference);
  const longId = population.conversations[0].id;
  const beforeId = String(population.longIds[Math.floor(population.longIds.length / 2)]);
  const { pageBytes } = await checkAnswers(sides, population, longId, beforeId);
  console.error('both sides answer the same pages and find the same messages');
  await checkSearchPlans(
    reference.cluster.connection,
    population.viewer.id,
    SEARCH_QUERIES.map(({ q }) => q),
  );
  console.error("the reference's search finds every query's messages through its index");

  const report = {
    date: new Date().toISOString(),
    settings,
    pageBytes,
    searchHits: SEARCH_QUERIES.map(({ q }, n) => ({ q, ...population.hits[n] })),
    complete: false,
  };
  const token = population.viewer.token;
  const get = (path) => () => ({ method: 'GET', path });
  const phases = [
    ...endpointPhases('newestPage', { token, describe: get(pagePath(longId)) }, settings),
    ...endpointPhases('olderPage', { token, describe: get(pagePath(longId, beforeId)) }, settings),
    ...endpointPhases(
      'search',
      {
        token,
        describe: (n) => ({
          method: 'GET',
          path: searchPath(SEARCH_QUERIES[n % SEARCH_QUERIES.length].q),
        }),
      },
      { ...settings, rate: settings.searchRate },
    ),
    deliveryPhase({
      sender: population.senders[0],
      people: [population.viewer, ...population.senders],
      conversationId: longId,
      subscribers: settings.subscribers,
      rate: settings.sendRate,
      seconds: settings.seconds,
      warmup: settings.warmup,
      graceSeconds: settings.graceSeconds,
    }),
  ];
  const results = await takeTurns(sides, phases, {
    graceSeconds: settings.graceSeconds,
    onFigures(phase) {
      console.log(formatPhaseFigures(settings, phase));
      if (options.json) writeJsonReport(options.json, { ...report, results: phase.results });
    },
  });

  if (options.json) writeJsonReport(options.json, { ...report, results, complete: true });
  console.log(formatMessagesReport({ ...report, results }));
}

await runMain(main);
