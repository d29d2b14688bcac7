-- Only SQLite needs this change.
-- Ids of teams, conversations and messages are never given out again: a socket or link still holding a
-- deleted one must not come to mean a later one. SQLite reuses the largest rowid once its row is gone unless
-- the key is AUTOINCREMENT, which only a rebuilt table can gain. The runner turns foreign keys off around it,
-- so dropping the old tables takes nothing else with them.

CREATE TABLE teams_rebuilt (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    name        TEXT    NOT NULL,
    description TEXT    NOT NULL DEFAULT '',
    color       TEXT    NOT NULL DEFAULT '#4f46e5',
    glyph       TEXT    NOT NULL DEFAULT '',
    private     BOOLEAN NOT NULL DEFAULT FALSE,
    created_by  INTEGER REFERENCES users (id) ON DELETE SET NULL,
    created_at  BIGINT  NOT NULL
);
INSERT INTO teams_rebuilt (id, name, description, color, glyph, private, created_by, created_at)
    SELECT id, name, description, color, glyph, private, created_by, created_at FROM teams;
DROP TABLE teams;
ALTER TABLE teams_rebuilt RENAME TO teams;

CREATE TABLE conversations_rebuilt (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    type          TEXT    NOT NULL CHECK (type IN ('channel', 'dm', 'group')),
    name          TEXT    NOT NULL DEFAULT '',
    topic         TEXT    NOT NULL DEFAULT '',
    private       BOOLEAN NOT NULL DEFAULT FALSE,
    created_by    INTEGER REFERENCES users (id) ON DELETE SET NULL,
    created_at    BIGINT  NOT NULL,
    last_activity BIGINT  NOT NULL,
    team_id       INTEGER REFERENCES teams (id) ON DELETE CASCADE
);
INSERT INTO conversations_rebuilt (id, type, name, topic, private, created_by, created_at, last_activity, team_id)
    SELECT id, type, name, topic, private, created_by, created_at, last_activity, team_id FROM conversations;
DROP TABLE conversations;
ALTER TABLE conversations_rebuilt RENAME TO conversations;
CREATE INDEX conversations_team ON conversations (team_id);

CREATE TABLE messages_rebuilt (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    conversation_id   INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    author_id         INTEGER REFERENCES users (id) ON DELETE SET NULL,
    text              TEXT    NOT NULL,
    created_at        BIGINT  NOT NULL,
    edited            BOOLEAN NOT NULL DEFAULT FALSE,
    pinned            BOOLEAN NOT NULL DEFAULT FALSE,
    system            BOOLEAN NOT NULL DEFAULT FALSE,
    reply_to_id       INTEGER REFERENCES messages (id) ON DELETE SET NULL,
    forwarded_name    TEXT,
    forwarded_context TEXT,
    deleted_at        BIGINT
);
INSERT INTO messages_rebuilt (id, conversation_id, author_id, text, created_at, edited, pinned, system,
                              reply_to_id, forwarded_name, forwarded_context, deleted_at)
    SELECT id, conversation_id, author_id, text, created_at, edited, pinned, system,
           reply_to_id, forwarded_name, forwarded_context, deleted_at FROM messages;
DROP TABLE messages;
ALTER TABLE messages_rebuilt RENAME TO messages;
CREATE INDEX messages_conversation ON messages (conversation_id, id);
CREATE INDEX messages_reply ON messages (reply_to_id);
CREATE INDEX messages_live ON messages (conversation_id, id, author_id, system) WHERE deleted_at IS NULL;
