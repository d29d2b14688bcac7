-- The reference's tables: what the conversation list reads, in PostgreSQL types, with the indexes it needs.
CREATE TABLE users (
    id         BIGINT PRIMARY KEY,
    first_name TEXT   NOT NULL,
    last_name  TEXT   NOT NULL
);

CREATE TABLE sessions (
    token_hash TEXT   PRIMARY KEY,
    user_id    BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    expires_at BIGINT NOT NULL
);

CREATE TABLE conversations (
    id            BIGINT  PRIMARY KEY,
    type          TEXT    NOT NULL CHECK (type IN ('channel', 'dm', 'group')),
    name          TEXT    NOT NULL,
    topic         TEXT    NOT NULL,
    private       BOOLEAN NOT NULL,
    team_id       BIGINT,
    last_activity BIGINT  NOT NULL
);

CREATE TABLE conversation_members (
    conversation_id BIGINT  NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    user_id         BIGINT  NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    pinned          BOOLEAN NOT NULL,
    muted           BOOLEAN NOT NULL,
    read_message_id BIGINT  NOT NULL,
    marked_unread   BOOLEAN NOT NULL,
    PRIMARY KEY (conversation_id, user_id)
);

CREATE INDEX conversation_members_user ON conversation_members (user_id, conversation_id);

CREATE TABLE messages (
    id              BIGINT  PRIMARY KEY,
    conversation_id BIGINT  NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    author_id       BIGINT  REFERENCES users (id) ON DELETE SET NULL,
    text            TEXT    NOT NULL,
    system          BOOLEAN NOT NULL,
    deleted_at      BIGINT
);

-- Unread counts and the newest message both walk a conversation's live messages by id.
CREATE INDEX messages_conversation_live ON messages (conversation_id, id) WHERE deleted_at IS NULL;

CREATE TABLE message_mentions (
    message_id BIGINT NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    user_id    BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    PRIMARY KEY (message_id, user_id)
);

CREATE INDEX message_mentions_user ON message_mentions (user_id, message_id);

CREATE TABLE attachments (
    id         BIGINT PRIMARY KEY,
    message_id BIGINT NOT NULL REFERENCES messages (id) ON DELETE CASCADE,
    name       TEXT   NOT NULL
);

CREATE INDEX attachments_message ON attachments (message_id, id);
