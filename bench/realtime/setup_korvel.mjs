// Prepares a korvel-server database holding the benchmark population: the service has no endpoint that
// creates thousands of people, so they are written straight into the file, after the service itself has
// created the tables. Session tokens are stored as the service stores them: lower-case hex SHA-256.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { everyone } from './population.mjs';
import { startServer } from './server_process.mjs';

const SESSION_LIFETIME_MS = 24 * 60 * 60 * 1000;
// No password hashes to this: benchmark people cannot sign in, they only hold sessions.
const LOCKED_PASSWORD = '!';

function tokenHash(token) {
  return createHash('sha256').update(token).digest('hex');
}

function quote(text) {
  return `'${String(text).replaceAll("'", "''")}'`;
}

// The population as plain SQL statements, which SQLite and PostgreSQL both accept.
export function populationSql(population, now) {
  const lines = ['BEGIN;'];
  for (const { id, name, token } of everyone(population)) {
    const [first, last] = name.split(' ');
    lines.push(
      `INSERT INTO users (id, email, first_name, last_name, password_hash, created_at) VALUES ` +
        `(${Number(id)}, ${quote(`bench.${id}@bench.korvel.test`)}, ${quote(first)}, ${quote(last)}, ` +
        `${quote(LOCKED_PASSWORD)}, ${now});`,
      `INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at) VALUES ` +
        `(${quote(tokenHash(token))}, ${Number(id)}, ${now}, ${now + SESSION_LIFETIME_MS}, ${now});`,
    );
  }
  for (const [conversationId, members] of Object.entries(population.conversations)) {
    lines.push(
      `INSERT INTO conversations (id, type, name, created_at, last_activity) VALUES ` +
        `(${Number(conversationId)}, 'group', ${quote(`bench ${conversationId}`)}, ${now}, ${now});`,
    );
    for (const userId of members) {
      lines.push(
        `INSERT INTO conversation_members (conversation_id, user_id, joined_at) VALUES ` +
          `(${Number(conversationId)}, ${Number(userId)}, ${now});`,
      );
    }
  }
  lines.push('COMMIT;');
  return lines.join('\n');
}

// The first start of the service applies its migrations: the population goes into the tables they create.
export async function createKorvelSchema(serverBin, database) {
  const server = await startServer(serverBin, ['--listen', '127.0.0.1:0', '--database', database]);
  await server.stop();
}

export async function prepareKorvelDatabase(serverBin, databasePath, population) {
  await createKorvelSchema(serverBin, databasePath);
  const result = spawnSync('sqlite3', ['-bail', databasePath], {
    input: populationSql(population, Date.now()),
    encoding: 'utf8',
  });
  if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr}`);
}
