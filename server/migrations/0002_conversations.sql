-- Conversations (team channels, direct conversations and groups) and who belongs to each; the presence each
-- person chose, which the service restores when that person comes back online.
-- Times are milliseconds since the epoch, written by the service.

CREATE TABLE conversations (
    id            INTEGER PRIMARY KEY,
    type          TEXT    NOT NULL CHECK (type IN ('channel', 'dm', 'group')),
    name          TEXT    NOT NULL DEFAULT '',
    topic         TEXT    NOT NULL DEFAULT '',
    private       BOOLEAN NOT NULL DEFAULT FALSE,
    created_by    INTEGER REFERENCES users (id) ON DELETE SET NULL,
    created_at    BIGINT  NOT NULL,
    last_activity BIGINT  NOT NULL
);

CREATE TABLE conversation_members (
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    user_id         INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    joined_at       BIGINT  NOT NULL,
    PRIMARY KEY (conversation_id, user_id)
);

CREATE INDEX conversation_members_user ON conversation_members (user_id);

ALTER TABLE users ADD COLUMN chosen_presence TEXT NOT NULL DEFAULT 'available'
    CHECK (chosen_presence IN ('available', 'busy', 'dnd', 'away', 'offline'));
