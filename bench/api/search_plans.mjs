// Before the search is measured: the reference must find every query's messages through the words' index, as
// its search is meant to. A plan that reads the messages table instead would measure a mistake, not the
// approach; the run stops on one.
import pg from 'pg';
import { searchStatement } from './reference_messages.mjs';

const INDEX_SCAN = 'Bitmap Index Scan on messages_words';
// The whole table read, or walked newest first testing each message's words.
const TABLE_READ = /Seq Scan on messages\b|Scan Backward using messages_pkey/;

export async function checkSearchPlans(connection, userId, queries) {
  const client = new pg.Client(connection);
  await client.connect();
  try {
    for (const q of queries) {
      const { text, values } = searchStatement(userId, q, 30);
      const { rows } = await client.query(`EXPLAIN ${text}`, values);
      const plan = rows.map((row) => row['QUERY PLAN']).join('\n');
      if (!plan.includes(INDEX_SCAN) || TABLE_READ.test(plan))
        throw new Error(`the reference's search for "${q}" does not use its index:\n${plan}`);
    }
  } finally {
    await client.end();
  }
}
