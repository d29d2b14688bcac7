// What a second node buys, in one run: realtime on one node against two nodes behind HAProxy, and the
// `GET /api/korvel/me` latency of one node on SQLite against one on PostgreSQL. Usage: node run.mjs
// --korvel build/server/korvel-server [options]; see README.md.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { DEFAULT_NATIVE_WORKER, workerStarter } from '../realtime/generator.mjs';
import { makePopulation } from '../realtime/population.mjs';
import { compareApi } from './api_compare.mjs';
import { compareRealtime } from './realtime_compare.mjs';
import { formatReport } from './report.mjs';
import { createResources } from './resources.mjs';

const ROOT = new URL('../..', import.meta.url).pathname;

const { values: options } = parseArgs({
  options: {
    korvel: { type: 'string', default: join(ROOT, 'build/server/korvel-server') },
    parts: { type: 'string', default: 'realtime,api' },
    connections: { type: 'string', default: '5000' },
    room: { type: 'string', default: '1000' },
    burst: { type: 'string', default: '200' },
    workers: { type: 'string', default: '2' },
    generator: { type: 'string', default: 'native' },
    'native-worker': { type: 'string', default: DEFAULT_NATIVE_WORKER },
    'api-rate': { type: 'string', default: '500' },
    'api-seconds': { type: 'string', default: '30' },
    'api-warmup': { type: 'string', default: '5' },
    'api-connections': { type: 'string', default: '32' },
    json: { type: 'string' },
  },
});
const settings = {
  connections: Number(options.connections),
  roomSize: Number(options.room),
  burst: Number(options.burst),
  workers: Number(options.workers),
  apiRate: Number(options['api-rate']),
  apiSeconds: Number(options['api-seconds']),
  apiWarmup: Number(options['api-warmup']),
  apiConnections: Number(options['api-connections']),
};
const parts = new Set(options.parts.split(','));
for (const part of parts) {
  if (part !== 'realtime' && part !== 'api') throw new Error('--parts takes realtime and/or api');
}

if (!existsSync(options.korvel)) {
  throw new Error(
    `${options.korvel} is missing: build it with make server, or name it with --korvel`,
  );
}

const resources = createResources();
const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-cluster-'));
// Every node this run starts keeps its files in the run's folder, whatever its database (on PostgreSQL
// there is no database file to put them beside).
Object.assign(process.env, {
  KORVEL_DATA_DIR: join(folder, 'files'),
  KORVEL_OUTBOX_DIR: join(folder, 'outbox'),
  KORVEL_SECRET_KEY_FILE: join(folder, 'secret.key'),
});
// Once, whether the run ends, fails or is interrupted (an interruption also makes the run itself fail).
let cleaning = null;
const cleanUp = () => {
  cleaning ??= resources
    .releaseAll()
    .finally(() => rmSync(folder, { recursive: true, force: true }));
  return cleaning;
};
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    process.stderr.write(`${signal}: stopping what the run started\n`);
    cleanUp().finally(() => process.exit(130));
  });
}

try {
  const context = {
    korvel: options.korvel,
    folder,
    population: makePopulation({ connections: settings.connections, roomSize: settings.roomSize }),
    settings,
    resources,
  };
  const results = {};
  if (parts.has('realtime')) {
    context.startWorkers = workerStarter(
      options.generator,
      options['native-worker'],
      settings.workers,
    );
    results.realtime = await compareRealtime(context);
  }
  if (parts.has('api')) results.api = await compareApi(context);
  if (options.json) writeFileSync(options.json, JSON.stringify({ settings, results }, null, 2));
  console.log(formatReport(settings, results));
} finally {
  await cleanUp();
}
