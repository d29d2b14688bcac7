-- Teams and their channels, what each member keeps per conversation (role, read position, favourite, muted),
-- messages with their mentions, reactions, drafts, saved messages, reports, scheduled sends and attachments.
-- Times are milliseconds since the epoch, written by the service.

CREATE TABLE teams (
    id          INTEGER PRIMARY KEY,
    name        TEXT    NOT NULL,
    description TEXT    NOT NULL DEFAULT '',
    color       TEXT    NOT NULL DEFAULT '#4f46e5',
    glyph       TEXT    NOT NULL DEFAULT '',
    private     BOOLEAN NOT NULL DEFAULT FALSE,
    created_by  INTEGER REFERENCES users (id) ON DELETE SET NULL,
    created_at  BIGINT  NOT NULL
);

CREATE TABLE team_members (
    team_id   INTEGER NOT NULL REFERENCES teams (id) ON DELETE CASCADE,
    user_id   INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    role      TEXT    NOT NULL DEFAULT 'member' CHECK (role IN ('owner', 'member')),
    joined_at BIGINT  NOT NULL,
    PRIMARY KEY (team_id, user_id)
);

CREATE INDEX team_members_user ON team_members (user_id);

ALTER TABLE conversations ADD COLUMN team_id INTEGER REFERENCES teams (id) ON DELETE CASCADE;

CREATE INDEX conversations_team ON conversations (team_id);

ALTER TABLE conversation_members ADD COLUMN role TEXT NOT NULL DEFAULT 'member'
    CHECK (role IN ('owner', 'member'));
ALTER TABLE conversation_members ADD COLUMN pinned BOOLEAN NOT NULL DEFAULT FALSE;
ALTER TABLE conversation_members ADD COLUMN muted BOOLEAN NOT NULL DEFAULT FALSE;
-- The newest message the member has read, and when; unread counts are the others' messages after it.
ALTER TABLE conversation_members ADD COLUMN read_message_id BIGINT NOT NULL DEFAULT 0;
ALTER TABLE conversation_members ADD COLUMN read_at BIGINT;
ALTER TABLE conversation_members ADD COLUMN marked_unread BOOLEAN NOT NULL DEFAULT FALSE;

CREATE TABLE messages (
    id                INTEGER PRIMARY KEY,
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

CREATE INDEX messages_conversation ON messages (conversation_id, id);
CREATE INDEX messages_reply ON messages (reply_to_id);

CREATE TABLE message_mentions (
    message_id INTEGER NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    PRIMARY KEY (message_id, user_id)
);

CREATE INDEX message_mentions_user ON message_mentions (user_id, message_id);

-- One reaction per person per message.
CREATE TABLE message_reactions (
    message_id INTEGER NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    emoji      TEXT    NOT NULL,
    created_at BIGINT  NOT NULL,
    PRIMARY KEY (message_id, user_id)
);

CREATE TABLE saved_messages (
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    message_id INTEGER NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    saved_at   BIGINT  NOT NULL,
    PRIMARY KEY (user_id, message_id)
);

CREATE TABLE message_reports (
    id          INTEGER PRIMARY KEY,
    message_id  INTEGER REFERENCES messages (id) ON DELETE SET NULL,
    reporter_id INTEGER REFERENCES users (id) ON DELETE SET NULL,
    reason      TEXT    NOT NULL,
    details     TEXT    NOT NULL DEFAULT '',
    text        TEXT    NOT NULL,
    status      TEXT    NOT NULL DEFAULT 'open',
    created_at  BIGINT  NOT NULL
);

CREATE TABLE drafts (
    user_id         INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    text            TEXT    NOT NULL,
    reply_to_id     BIGINT,
    updated_at      BIGINT  NOT NULL,
    PRIMARY KEY (user_id, conversation_id)
);

-- `status`: 'pending' until sent ('enviada'), cancelled ('cancelada') or undeliverable ('falhou'); the words
-- are shown as they are.
CREATE TABLE scheduled_messages (
    id              INTEGER PRIMARY KEY,
    user_id         INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    text            TEXT    NOT NULL,
    mention_ids     TEXT    NOT NULL DEFAULT '',
    scheduled_at    BIGINT  NOT NULL,
    status          TEXT    NOT NULL DEFAULT 'pending',
    message_id      INTEGER REFERENCES messages (id) ON DELETE SET NULL,
    created_at      BIGINT  NOT NULL
);

CREATE INDEX scheduled_messages_due ON scheduled_messages (status, scheduled_at);

-- A signed upload: the capability token of its address, what it allows, and the blob once it arrived.
CREATE TABLE uploads (
    upload_key      TEXT    PRIMARY KEY,
    token           TEXT    NOT NULL UNIQUE,
    user_id         INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    file_name       TEXT    NOT NULL,
    content_type    TEXT    NOT NULL,
    max_bytes       BIGINT  NOT NULL,
    expires_at      BIGINT  NOT NULL,
    blob_key        TEXT,
    size            BIGINT,
    used            BOOLEAN NOT NULL DEFAULT FALSE
);

-- `token` is the capability in the attachment's download address.
CREATE TABLE attachments (
    id              INTEGER PRIMARY KEY,
    message_id      INTEGER NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    token           TEXT    NOT NULL UNIQUE,
    blob_key        TEXT    NOT NULL,
    name            TEXT    NOT NULL,
    content_type    TEXT    NOT NULL,
    size            BIGINT  NOT NULL,
    width           INTEGER,
    height          INTEGER,
    created_at      BIGINT  NOT NULL
);

CREATE INDEX attachments_message ON attachments (message_id);
CREATE INDEX attachments_conversation ON attachments (conversation_id, id);
