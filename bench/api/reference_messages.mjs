// The reference's message endpoints, written the usual way over pg: a page of a conversation's messages,
// sending a message (stored in one transaction, then told to the conversation's Socket.IO room), and the
// message search by PostgreSQL's full-text search (see the index in reference_schema.sql).
const DEFAULT_PAGE = 50;
const MAX_PAGE = 200;
const MAX_TEXT_BYTES = 16 * 1024;
const DEFAULT_HITS = 30;
const MAX_HITS = 100;
const MAX_WORDS = 8;
const LATEST = '9223372036854775807';

const MEMBER_QUERY = {
  name: 'member',
  text: 'SELECT 1 FROM conversation_members WHERE conversation_id = $1 AND user_id = $2',
};

const MESSAGE_COLUMNS = `m.id, m.conversation_id, m.author_id, m.text, m.created_at, m.edited, m.pinned,
  m.system, m.reply_to_id, m.forwarded_name, m.forwarded_context,
  (SELECT count(*) FROM messages r WHERE r.reply_to_id = m.id AND r.deleted_at IS NULL) AS reply_count`;

const PAGE_QUERY = {
  name: 'page',
  text: `SELECT ${MESSAGE_COLUMNS} FROM messages m
WHERE m.conversation_id = $1 AND m.deleted_at IS NULL AND m.id < $2 ORDER BY m.id DESC LIMIT $3`,
};

const REACTIONS_QUERY = {
  name: 'reactions',
  text: `SELECT message_id, emoji, user_id FROM message_reactions WHERE message_id = ANY($1::bigint[])
ORDER BY created_at, user_id`,
};

// Each word typed as a quoted prefix lexeme, all required, so nothing typed is read as query syntax.
function queryExpression(typed) {
  return typed
    .split(/[ \t\r\n]+/)
    .filter(Boolean)
    .slice(0, MAX_WORDS)
    .map((word) => `'${word.replace(/['\\]/g, (c) => c + c)}':*`)
    .join(' & ');
}

// The newest hits among the caller's conversations, each with its author and its conversation's label (for a
// direct conversation, the other person's name). The hits are taken from the words' index first, all of them,
// and only then ordered: left to choose, the planner may instead walk the messages newest first testing each
// one's words, which is quick for a common word and reads the whole table for a rare one. It is planned anew
// for each search (no named statement), as the best plan depends on how many messages the words hit.
const SEARCH_QUERY = `
WITH hits AS MATERIALIZED (
  SELECT m.id FROM messages m
  WHERE to_tsvector('simple', search_unaccent(m.text)) @@ to_tsquery('simple', search_unaccent($2))
    AND m.deleted_at IS NULL
    AND m.conversation_id IN (SELECT cm.conversation_id FROM conversation_members cm WHERE cm.user_id = $1))
SELECT m.id, m.text, COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '') AS author_name,
       m.conversation_id, c.type, c.name, direct.name AS direct_name
FROM (SELECT id FROM hits ORDER BY id DESC LIMIT $3) newest
JOIN messages m ON m.id = newest.id
JOIN conversations c ON c.id = m.conversation_id
LEFT JOIN users u ON u.id = m.author_id
LEFT JOIN LATERAL (
  SELECT o_user.first_name || ' ' || o_user.last_name AS name
  FROM conversation_members o JOIN users o_user ON o_user.id = o.user_id
  WHERE c.type = 'dm' AND o.conversation_id = c.id
  ORDER BY o.user_id <> $1 DESC, o.user_id DESC LIMIT 1) direct ON TRUE
ORDER BY m.id DESC`;

export const searchStatement = (userId, typed, limit) => ({
  text: SEARCH_QUERY,
  values: [userId, queryExpression(typed), limit],
});

// Whether the person is a member of the conversation.
export const memberCheck = (pool) => async (conversationId, userId) =>
  (await pool.query({ ...MEMBER_QUERY, values: [conversationId, userId] })).rows.length > 0;

const refusal = (reply, code, error) => reply.code(code).send({ error });

function pageSize(text, fallback, most) {
  const limit = /^\d+$/.test(text ?? '') ? Number(text) : 0;
  return limit === 0 ? fallback : Math.min(limit, most);
}

function messageRecord(row, reactions = []) {
  const forwarded = row.forwarded_name === null ? null : { name: row.forwarded_name };
  if (forwarded && row.forwarded_context !== null) forwarded.context = row.forwarded_context;
  return {
    id: String(row.id),
    channelId: String(row.conversation_id),
    authorId: row.author_id === null ? null : String(row.author_id),
    text: row.text,
    ts: row.created_at,
    edited: row.edited,
    pinned: row.pinned,
    system: row.system,
    replyCount: row.reply_count,
    ...(row.reply_to_id === null ? {} : { replyToId: String(row.reply_to_id) }),
    ...(forwarded ? { forwardedFrom: forwarded } : {}),
    ...(reactions.length > 0 ? { reactions } : {}),
  };
}

// Reactions per message, grouped by emoji in the order they were first given.
function reactionGroups(rows) {
  const byMessage = new Map();
  for (const { message_id: id, emoji, user_id: userId } of rows) {
    const groups = byMessage.get(id) ?? [];
    byMessage.set(id, groups);
    const group = groups.find((g) => g.emoji === emoji);
    if (group) group.userIds.push(String(userId));
    else groups.push({ emoji, userIds: [String(userId)] });
  }
  return byMessage;
}

export function installMessageRoutes(app, pool, io) {
  const isMember = memberCheck(pool);

  app.get('/api/korvel/channels/:id/messages', async (request, reply) => {
    const { id } = request.params;
    const { before } = request.query;
    if (!/^\d+$/.test(id) || (before && !/^\d+$/.test(before)))
      return refusal(reply, 400, 'Identificador inválido.');
    if (!(await isMember(id, request.userId)))
      return refusal(reply, 403, 'Você não participa desta conversa.');
    const limit = pageSize(request.query.limit, DEFAULT_PAGE, MAX_PAGE);
    const { rows } = await pool.query({ ...PAGE_QUERY, values: [id, before || LATEST, limit] });
    rows.reverse();
    const reactions = reactionGroups(
      (await pool.query({ ...REACTIONS_QUERY, values: [rows.map((row) => row.id)] })).rows,
    );
    return rows.map((row) => messageRecord(row, reactions.get(row.id)));
  });

  app.post('/api/korvel/channels/:id/messages', async (request, reply) => {
    const { id } = request.params;
    const text = request.body?.text;
    if (!/^\d+$/.test(id)) return refusal(reply, 400, 'Identificador inválido.');
    if (typeof text !== 'string' || text.trim() === '')
      return refusal(reply, 400, 'A mensagem está vazia.');
    if (Buffer.byteLength(text) > MAX_TEXT_BYTES)
      return refusal(reply, 400, 'A mensagem é longa demais.');
    if (!(await isMember(id, request.userId)))
      return refusal(reply, 403, 'Você não participa desta conversa.');
    const client = await pool.connect();
    let row;
    try {
      await client.query('BEGIN');
      ({
        rows: [row],
      } = await client.query(
        `INSERT INTO messages (conversation_id, author_id, text, created_at) VALUES ($1, $2, $3, $4)
         RETURNING id, conversation_id, author_id, text, created_at, edited, pinned, system, reply_to_id,
                   forwarded_name, forwarded_context, 0 AS reply_count`,
        [id, request.userId, text, Date.now()],
      ));
      await client.query(
        'UPDATE conversations SET last_activity = $1 WHERE id = $2 AND last_activity < $1',
        [row.created_at, id],
      );
      await client.query('COMMIT');
    } catch (error) {
      await client.query('ROLLBACK');
      throw error;
    } finally {
      client.release();
    }
    const message = messageRecord(row);
    io.to(`conv:${id}`).emit('korvel:message', message);
    return message;
  });

  app.get('/api/korvel/messages/search', async (request) => {
    const typed = String(request.query.q ?? '').trim();
    const bytes = Buffer.byteLength(typed);
    if (bytes < 2 || bytes > 200) return [];
    const limit = pageSize(/^\d+/.exec(request.query.limit ?? '')?.[0], DEFAULT_HITS, MAX_HITS);
    const { rows } = await pool.query(searchStatement(request.userId, typed, limit));
    return rows.map((row) => ({
      messageId: String(row.id),
      text: row.text,
      authorName: row.author_name,
      channelId: String(row.conversation_id),
      channelName: row.type === 'dm' ? (row.direct_name ?? '') : row.name,
      channelType: row.type,
    }));
  });
}
