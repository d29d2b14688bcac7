// The population of the message benchmark. The people and conversations are made through the service's API
// (as its people would); the many messages are then written straight into its database file, in one
// transaction, while the service is stopped: the same columns the service writes, with the full-text index
// kept in step by the service's own triggers. One conversation holds `longMessages` of them; the rest are
// spread over the other conversations, a quarter of which the viewer is not a member of.
import { spawnSync } from 'node:child_process';
import { closeSync, openSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { apiAs, signIn } from './api_client.mjs';
import { messageText, queryMatches, SEARCH_QUERIES, seededRandom } from './message_texts.mjs';
import { SENDER_EMAILS, VIEWER_EMAIL } from './population.mjs';

const SEED = 20261216;
const REPLY_SHARE = 0.05;
const EDITED_SHARE = 1 / 30;
const PINNED_SHARE = 1 / 500;
const REACTION_SHARE = 1 / 25;
const EMOJIS = ['👍', '❤️', '😂', '🎉', '🙏'];
const MESSAGE_SPACING_MS = 30_000;

// Through the API: the viewer and four others sign in; conversation 0 (the long one) and three in four of
// the others hold the viewer and the four; the rest are three of the others' without her.
export async function buildConversations(baseUrl, password, count) {
  const viewer = await signIn(baseUrl, VIEWER_EMAIL, password);
  const senders = [];
  for (const email of SENDER_EMAILS) senders.push(await signIn(baseUrl, email, password));
  const conversations = [];
  for (let n = 0; n < count; n++) {
    const withViewer = n % 4 !== 3;
    const members = withViewer ? [viewer, ...senders] : senders.slice(0, 3);
    const { id } = await apiAs(baseUrl, members[0]).post('/api/korvel/channels/group', {
      name: `Comissão de formatura ${String(n + 1).padStart(2, '0')}`,
      memberIds: members.slice(1).map((person) => person.id),
    });
    conversations.push({ id, members, withViewer });
  }
  return { viewer, senders, conversations };
}

function sqlite(databasePath, args, input) {
  const result = spawnSync('sqlite3', [...args, databasePath], {
    input,
    encoding: 'utf8',
    maxBuffer: 1 << 26,
  });
  if (result.status !== 0 || result.stderr.trim())
    throw new Error(`sqlite3 failed: ${result.stderr || result.error}`);
  return result.stdout.trim();
}

// Buffered writing of CSV rows (every field quoted, quotes doubled; empty for none).
function csvWriter(path) {
  const fd = openSync(path, 'w');
  let pending = [];
  const flush = () => {
    writeSync(fd, pending.join(''));
    pending = [];
  };
  return {
    row(fields) {
      pending.push(
        `${fields.map((field) => (field === null ? '' : `"${String(field).replaceAll('"', '""')}"`)).join(',')}\n`,
      );
      if (pending.length >= 10_000) flush();
    },
    close() {
      flush();
      closeSync(fd);
    },
  };
}

// Which conversation the n-th message goes to: the long one evenly among the others.
function conversationOf(n, total, longMessages, others) {
  const longBefore = Math.floor((n * longMessages) / total);
  if (Math.floor(((n + 1) * longMessages) / total) > longBefore) return 0;
  return 1 + ((n - longBefore) % others);
}

function writeRows(folder, conversations, { totalMessages, longMessages }, firstId) {
  const random = seededRandom(SEED);
  const messages = csvWriter(join(folder, 'messages.csv'));
  const reactions = csvWriter(join(folder, 'reactions.csv'));
  const recent = conversations.map(() => []);
  const hits = SEARCH_QUERIES.map(() => ({ all: 0, viewer: 0 }));
  const longIds = [];
  const start = Date.now() - (totalMessages + 2) * MESSAGE_SPACING_MS;
  let reactionCount = 0;
  for (let n = 0; n < totalMessages; n++) {
    const id = firstId + n;
    const c = conversationOf(n, totalMessages, longMessages, conversations.length - 1);
    const { members, withViewer } = conversations[c];
    const ts = start + n * MESSAGE_SPACING_MS + Math.floor(random() * MESSAGE_SPACING_MS);
    const { text, markers } = messageText(random);
    SEARCH_QUERIES.forEach((query, q) => {
      if (!queryMatches(query, markers)) return;
      hits[q].all++;
      if (withViewer) hits[q].viewer++;
    });
    const earlier = recent[c];
    const replyTo =
      earlier.length > 0 && random() < REPLY_SHARE
        ? earlier[Math.floor(random() * earlier.length)]
        : null;
    messages.row([
      id,
      conversations[c].id,
      members[Math.floor(random() * members.length)].id,
      text,
      ts,
      random() < EDITED_SHARE ? 1 : 0,
      random() < PINNED_SHARE ? 1 : 0,
      replyTo,
    ]);
    if (random() < REACTION_SHARE) {
      const reactors = members.filter(() => random() < 0.5).slice(0, 3);
      reactors.forEach((person, k) => {
        reactions.row([id, person.id, EMOJIS[Math.floor(random() * EMOJIS.length)], ts + k + 1]);
        reactionCount++;
      });
    }
    earlier.push(id);
    if (earlier.length > 50) earlier.shift();
    if (c === 0) longIds.push(id);
  }
  messages.close();
  reactions.close();
  return { hits, longIds, reactionCount };
}

// Writes the messages into the stopped service's database file; returns what the benchmark needs to know of
// them: the long conversation's ids, and how many messages each search query should find.
export function insertMessages(databasePath, folder, conversations, plan) {
  const firstId = Number(
    sqlite(databasePath, ['-readonly'], 'SELECT COALESCE(MAX(id), 0) + 1 FROM messages;'),
  );
  const { hits, longIds, reactionCount } = writeRows(folder, conversations, plan, firstId);
  sqlite(
    databasePath,
    ['-bail'],
    `
CREATE TEMP TABLE staged_messages (id INTEGER, conversation_id INTEGER, author_id INTEGER, text TEXT,
  created_at INTEGER, edited INTEGER, pinned INTEGER, reply_to_id TEXT);
CREATE TEMP TABLE staged_reactions (message_id INTEGER, user_id INTEGER, emoji TEXT, created_at INTEGER);
.import --csv ${join(folder, 'messages.csv')} staged_messages
.import --csv ${join(folder, 'reactions.csv')} staged_reactions
BEGIN;
INSERT INTO messages (id, conversation_id, author_id, text, created_at, edited, pinned, reply_to_id)
  SELECT id, conversation_id, author_id, text, created_at, edited, pinned, CAST(NULLIF(reply_to_id, '') AS INTEGER)
  FROM staged_messages ORDER BY id;
INSERT INTO message_reactions (message_id, user_id, emoji, created_at)
  SELECT message_id, user_id, emoji, created_at FROM staged_reactions;
UPDATE conversations SET last_activity = (SELECT MAX(created_at) FROM messages m WHERE m.conversation_id = conversations.id)
  WHERE id IN (SELECT conversation_id FROM staged_messages);
COMMIT;
`,
  );
  return { hits, longIds, reactions: reactionCount };
}
