// Gives the reference the very population the service holds: the rows the service wrote while the population
// was built through its API are read from its database file and loaded into the reference's tables, so both
// sides answer the same question over the same data (and their answers can be compared record by record).
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

// Each table of the reference, the columns it takes (with their PostgreSQL array types) and where they come
// from in the service's database. In dependency order.
const TABLES = [
  { name: 'users', columns: { id: 'bigint', first_name: 'text', last_name: 'text' } },
  { name: 'sessions', columns: { token_hash: 'text', user_id: 'bigint', expires_at: 'bigint' } },
  {
    name: 'conversations',
    columns: {
      id: 'bigint',
      type: 'text',
      name: 'text',
      topic: 'text',
      private: 'boolean',
      team_id: 'bigint',
      last_activity: 'bigint',
    },
  },
  {
    name: 'conversation_members',
    columns: {
      conversation_id: 'bigint',
      user_id: 'bigint',
      pinned: 'boolean',
      muted: 'boolean',
      read_message_id: 'bigint',
      marked_unread: 'boolean',
    },
  },
  {
    name: 'messages',
    columns: {
      id: 'bigint',
      conversation_id: 'bigint',
      author_id: 'bigint',
      text: 'text',
      system: 'boolean',
      deleted_at: 'bigint',
    },
  },
  { name: 'message_mentions', columns: { message_id: 'bigint', user_id: 'bigint' } },
  { name: 'attachments', columns: { id: 'bigint', message_id: 'bigint', name: 'text' } },
];

function readRows(databasePath, table) {
  const names = Object.keys(table.columns);
  const result = spawnSync(
    'sqlite3',
    ['-readonly', '-json', databasePath, `SELECT ${names.join(', ')} FROM ${table.name}`],
    { encoding: 'utf8', maxBuffer: 1 << 30 },
  );
  if (result.status !== 0) throw new Error(`sqlite3 failed on ${table.name}: ${result.stderr}`);
  return result.stdout.trim() ? JSON.parse(result.stdout) : [];
}

function columnValues(rows, name, type) {
  return rows.map((row) => {
    const value = row[name];
    if (value === null || value === undefined) return null;
    return type === 'boolean' ? value !== 0 : value;
  });
}

export async function copyPopulation(databasePath, client) {
  await client.query(readFileSync(new URL('./reference_schema.sql', import.meta.url), 'utf8'));
  const counts = {};
  for (const table of TABLES) {
    const rows = readRows(databasePath, table);
    const entries = Object.entries(table.columns);
    const casts = entries.map(([, type], k) => `$${k + 1}::${type}[]`).join(', ');
    await client.query(
      `INSERT INTO ${table.name} (${Object.keys(table.columns).join(', ')}) SELECT * FROM unnest(${casts})`,
      entries.map(([name, type]) => columnValues(rows, name, type)),
    );
    counts[table.name] = rows.length;
  }
  await client.query('ANALYZE');
  return counts;
}
