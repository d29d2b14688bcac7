// `GET /api/korvel/me` on one node over SQLite, then on one node over PostgreSQL, same population: a warm-up,
// then the open-loop phase of the API benchmark (latency counted from each request's due time), with the
// CPU time the service (and PostgreSQL) spent per request.
import { chmodSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { openLoop, openTarget } from '../api/load.mjs';
import { watchMachine } from '../api/machine.mjs';
import { progress } from '../realtime/phases.mjs';
import { cpuMs } from '../realtime/server_process.mjs';
import {
  createKorvelSchema,
  populationSql,
  prepareKorvelDatabase,
} from '../realtime/setup_korvel.mjs';
import { cpuWithChildrenMs } from './proc.mjs';
import { startNode, startPostgres } from './services.mjs';

const PATH = '/api/korvel/me';

async function onSqlite(context) {
  const file = join(context.folder, 'api.db');
  rmSync(file, { force: true });
  await prepareKorvelDatabase(context.korvel, file, context.population);
  return { database: file, databaseCpuMs: null };
}

async function onPostgres(context) {
  const folder = join(context.folder, 'pg');
  mkdirSync(folder);
  // Run as root, PostgreSQL runs as its own account, which must pass through the run's folder.
  chmodSync(context.folder, 0o755);
  const postgres = context.resources.hold(startPostgres(folder));
  await createKorvelSchema(context.korvel, postgres.database);
  // A build without PostgreSQL would have taken the address for a file name and left the database empty.
  if (postgres.psql("SELECT to_regclass('users') IS NOT NULL;") !== 't') {
    throw new Error(
      `${context.korvel} did not create its tables in PostgreSQL: does it support it?`,
    );
  }
  postgres.psql(populationSql(context.population, Date.now()));
  postgres.psql('ANALYZE;');
  return { database: postgres.database, databaseCpuMs: () => cpuWithChildrenMs(postgres.pid) };
}

async function measure(context, side) {
  const { settings, population } = context;
  const node = context.resources.hold(await startNode(context.korvel, side.database));
  const target = openTarget(node.url, population.sender.token, settings.apiConnections, () => ({
    method: 'GET',
    path: PATH,
  }));
  try {
    progress('warming up');
    await openLoop(target, { rate: settings.apiRate, seconds: settings.apiWarmup });
    progress(`${settings.apiRate} requests/s for ${settings.apiSeconds} s`);
    // SQLite works inside the service's process: no database process to count.
    const databaseCpuMs = side.databaseCpuMs ?? (() => null);
    const before = { server: cpuMs(node.pid), database: databaseCpuMs() };
    const machine = watchMachine();
    const result = await openLoop(target, { rate: settings.apiRate, seconds: settings.apiSeconds });
    const requests = result.count + result.errors;
    return {
      ...result,
      machine: machine.finish(),
      serverCpuMsPerRequest: (cpuMs(node.pid) - before.server) / requests,
      databaseCpuMsPerRequest:
        before.database === null ? null : (databaseCpuMs() - before.database) / requests,
    };
  } finally {
    await target.close();
  }
}

// `context`: { korvel, folder, population, settings, resources }.
export async function compareApi(context) {
  const results = [];
  for (const [name, prepare] of [
    ['SQLite', onSqlite],
    ['PostgreSQL', onPostgres],
  ]) {
    process.stderr.write(`${PATH}, one node on ${name}...\n`);
    try {
      results.push({ name, ...(await measure(context, await prepare(context))) });
    } finally {
      await context.resources.releaseAll();
    }
  }
  return results;
}
