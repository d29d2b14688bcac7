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
      created_at: 'bigint',
      edited: 'boolean',
      pinned: 'boolean',
      system: 'boolean',
      reply_to_id: 'bigint',
      forwarded_name: 'text',
      forwarded_context: 'text',
      deleted_at: 'bigint',
    },
  },
  { name: 'message_mentions', columns: { message_id: 'bigint', user_id: 'bigint' } },
  {
    name: 'message_reactions',
    columns: { message_id: 'bigint', user_id: 'bigint', emoji: 'text', created_at: 'bigint' },
  },
  { name: 'attachments', columns: { id: 'bigint', message_id: 'bigint', name: 'text' } },
];

const BATCH_ROWS = 50_000;

// The next batch of a table's rows after `afterRowid`, in rowid order (large tables are read a part at a time).
function readRows(databasePath, table, afterRowid) {
  const names = Object.keys(table.columns);
  const result = spawnSync(
    'sqlite3',
    [
      '-readonly',
      '-json',
      databasePath,
      `SELECT rowid AS copied_rowid, ${names.join(', ')} FROM ${table.name}` +
        ` WHERE rowid > ${afterRowid} ORDER BY rowid LIMIT ${BATCH_ROWS}`,
    ],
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
  const [schema, afterLoading] = readFileSync(
    new URL('./reference_schema.sql', import.meta.url),
    'utf8',
  ).split(/^-- after the rows are loaded.*$/m);
  await client.query(schema);
  const counts = {};
  for (const table of TABLES) {
    const entries = Object.entries(table.columns);
    const casts = entries.map(([, type], k) => `$${k + 1}::${type}[]`).join(', ');
    counts[table.name] = 0;
    for (let rows = readRows(databasePath, table, 0); rows.length > 0;) {
      await client.query(
        `INSERT INTO ${table.name} (${Object.keys(table.columns).join(', ')}) SELECT * FROM unnest(${casts})`,
        entries.map(([name, type]) => columnValues(rows, name, type)),
      );
      counts[table.name] += rows.length;
      rows =
        rows.length < BATCH_ROWS ? [] : readRows(databasePath, table, rows.at(-1).copied_rowid);
    }
  }
  // New messages sent to the reference take the ids after the copied ones.
  await client.query(
    "SELECT setval(pg_get_serial_sequence('messages', 'id'), (SELECT COALESCE(MAX(id), 0) + 1 FROM messages), false)",
  );
  await client.query(afterLoading);
  // As after any bulk load: the rows' visibility settled once (else the first reads of each page would write
  // it) and the planner's statistics, the words' included.
  await client.query('VACUUM ANALYZE');
  return counts;
}
