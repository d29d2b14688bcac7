// Measures GET /api/korvel/channels on korvel-server and on the Fastify + PostgreSQL reference in one run:
// builds the population through the service's API, gives the reference the same rows, checks that both
// answer the same records, then runs the same open-loop and closed-loop load against each.
// Usage: node bench/api/run.mjs [--korvel build/server/korvel-server] [options]; see README.md.
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { checkSameAnswers } from './answers.mjs';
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
import { buildPopulation } from './population.mjs';
import { formatReport, PHASE_TITLES, phaseFigures, phaseRows, writeJsonReport } from './report.mjs';

const PATH = '/api/korvel/channels';

const { values: options } = parseArgs({
  options: {
    korvel: { type: 'string', default: DEFAULT_KORVEL },
    rate: { type: 'string', default: '500' },
    seconds: { type: 'string', default: '30' },
    warmup: { type: 'string', default: '5' },
    conversations: { type: 'string', default: '300' },
    messages: { type: 'string', default: '10' },
    connections: { type: 'string', default: '32' },
    concurrency: { type: 'string', default: '16' },
    'max-seconds': { type: 'string', default: '15' },
    grace: { type: 'string', default: String(DEFAULT_GRACE_SECONDS) },
    json: { type: 'string' },
  },
});
const settings = {
  rate: Number(options.rate),
  seconds: Number(options.seconds),
  warmup: Number(options.warmup),
  conversations: Number(options.conversations),
  messagesPerConversation: Number(options.messages),
  connections: Number(options.connections),
  concurrency: Number(options.concurrency),
  maxSeconds: Number(options['max-seconds']),
  graceSeconds: Number(options.grace),
};

async function main() {
  const folder = temporaryFolder('korvel-bench-api-');
  const databasePath = join(folder, 'korvel.db');
  const password = randomBytes(18).toString('base64url');

  console.error('starting korvel-server and building the population through its API…');
  const korvel = await startKorvel(options.korvel, databasePath, password);
  const population = await buildPopulation(korvel.url, password, settings);
  console.error('starting PostgreSQL and the reference…');
  const reference = await startReference(databasePath);

  const sides = sidesOf(korvel, reference);
  const [viewerAnswer] = await checkSameAnswers(
    sides,
    [population.viewer, ...population.senders].map((person) => ({
      label: `${person.name}'s conversation list`,
      path: PATH,
      token: person.token,
    })),
  );
  const responseBytes = viewerAnswer.bytes;
  console.error(`both sides answer the same records (${responseBytes} bytes for the viewer)`);

  const report = { date: new Date().toISOString(), settings, responseBytes, complete: false };
  const results = await takeTurns(
    sides,
    endpointPhases(
      'channels',
      { token: population.viewer.token, describe: () => ({ method: 'GET', path: PATH }) },
      settings,
    ),
    {
      graceSeconds: settings.graceSeconds,
      onFigures({ side, phase, figures, results: sofar }) {
        const title = `${PATH}, ${PHASE_TITLES[phase]}`;
        console.log(phaseFigures(title, side, phaseRows(phase, settings), figures));
        if (options.json) writeJsonReport(options.json, { ...report, results: sofar });
      },
    },
  );

  if (options.json) writeJsonReport(options.json, { ...report, results, complete: true });
  console.log(formatReport({ ...report, results }));
}

await runMain(main);
