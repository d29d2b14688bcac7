// The reference: the service's endpoints that are measured, written the usual way, Fastify over PostgreSQL
// with pg (one query per request for the session, then the endpoint's own), and Socket.IO for the realtime
// channel. Started by run.mjs with the cluster's connection settings as
// JSON in its first argument; prints "listening on <url>" when ready.
import { createHash } from 'node:crypto';
import Fastify from 'fastify';
import pg from 'pg';
import { installMessageRoutes, memberCheck } from './reference_messages.mjs';
import { attachRealtime } from './reference_realtime.mjs';

pg.types.setTypeParser(pg.types.builtins.INT8, Number); // ids, counts and ms times all fit a double

const PREVIEW_BYTES = 140;

const SESSION_QUERY = {
  name: 'session',
  text: 'SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > $2',
};

// Every conversation of the viewer with what is computed for them: unread (others' messages after their read
// position), mentions of them after it, the newest message (or its first attachment's name when it has no
// text), the members, and for a direct conversation the other person's name (their own in personal notes).
const CHANNELS_QUERY = {
  name: 'channels',
  text: `
SELECT c.id, c.type, c.name, c.topic, c.private, c.team_id, c.last_activity, m.pinned, m.muted,
       m.marked_unread, unread.count AS unread, mentions.count AS mentions, newest.text AS newest_text,
       attachment.name AS attachment_name, members.ids AS member_ids, members.direct_name
FROM conversation_members m
JOIN conversations c ON c.id = m.conversation_id
CROSS JOIN LATERAL (
  SELECT count(*) FROM messages x
  WHERE x.conversation_id = c.id AND x.id > m.read_message_id AND x.deleted_at IS NULL
    AND NOT x.system AND x.author_id IS DISTINCT FROM m.user_id) unread
CROSS JOIN LATERAL (
  SELECT count(*) FROM message_mentions mm JOIN messages x ON x.id = mm.message_id
  WHERE mm.user_id = m.user_id AND x.conversation_id = c.id AND x.id > m.read_message_id
    AND x.deleted_at IS NULL) mentions
LEFT JOIN LATERAL (
  SELECT x.id, x.text FROM messages x
  WHERE x.conversation_id = c.id AND x.deleted_at IS NULL ORDER BY x.id DESC LIMIT 1) newest ON TRUE
LEFT JOIN LATERAL (
  SELECT a.name FROM attachments a WHERE a.message_id = newest.id ORDER BY a.id LIMIT 1) attachment ON TRUE
CROSS JOIN LATERAL (
  SELECT array_agg(o.user_id ORDER BY o.user_id) AS ids,
         (array_agg(u.first_name || ' ' || u.last_name
                    ORDER BY o.user_id <> m.user_id DESC, o.user_id DESC))[1] AS direct_name
  FROM conversation_members o JOIN users u ON u.id = o.user_id
  WHERE o.conversation_id = c.id) members
WHERE m.user_id = $1
ORDER BY c.last_activity DESC, c.id DESC`,
};

// At most PREVIEW_BYTES of UTF-8, cut before a character, with an ellipsis when cut.
function shortened(text) {
  const bytes = Buffer.from(text, 'utf8');
  if (bytes.length <= PREVIEW_BYTES) return text;
  let cut = PREVIEW_BYTES;
  while (cut > 0 && (bytes[cut] & 0xc0) === 0x80) cut--;
  return `${bytes.subarray(0, cut).toString('utf8')}…`;
}

function preview(text, attachmentName) {
  if (text || attachmentName === null) return shortened(text ?? '');
  return `📎 ${shortened(attachmentName)}`;
}

function channelRecord(row) {
  const unread = row.marked_unread && row.unread === 0 ? 1 : row.unread;
  return {
    id: String(row.id),
    type: row.type,
    name: row.type === 'dm' ? row.direct_name : row.name,
    topic: row.topic,
    memberIds: row.member_ids.map(String),
    unread,
    mentions: row.mentions,
    pinned: row.pinned,
    muted: row.muted,
    private: row.private,
    lastMessagePreview: preview(row.newest_text, row.attachment_name),
    lastActivity: row.last_activity,
    ...(row.team_id === null ? {} : { teamId: String(row.team_id) }),
  };
}

const pool = new pg.Pool(JSON.parse(process.argv[2]));
const app = Fastify();

// The signed-in person of a session token, or null.
async function userOfToken(token) {
  if (typeof token !== 'string' || token === '') return null;
  const tokenHash = createHash('sha256').update(token).digest('hex');
  const { rows } = await pool.query({ ...SESSION_QUERY, values: [tokenHash, Date.now()] });
  return rows.length > 0 ? rows[0].user_id : null;
}

app.decorateRequest('userId', null);
app.addHook('onRequest', async (request, reply) => {
  const match = /^Bearer (\S+)$/.exec(request.headers.authorization ?? '');
  request.userId = match && (await userOfToken(match[1]));
  if (request.userId === null)
    return reply.code(401).send({ error: 'Sessão expirada. Entre novamente.' });
});

app.get('/api/korvel/channels', async (request) => {
  const { rows } = await pool.query({ ...CHANNELS_QUERY, values: [request.userId] });
  return rows.map(channelRecord);
});

installMessageRoutes(app, pool, attachRealtime(app.server, memberCheck(pool), userOfToken));

const address = await app.listen({ host: '127.0.0.1', port: 0 });
console.log(`listening on ${address}`);

for (const signal of ['SIGTERM', 'SIGINT']) {
  process.once(signal, async () => {
    await app.close();
    await pool.end();
    process.exit(0);
  });
}
