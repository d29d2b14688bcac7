-- The organisation's tasks board. A task may come from a message: it then keeps the conversation and the
-- message it was made from, and loses the link (not itself) when they go. Ids are never given out again
-- (AUTOINCREMENT), like those of conversations and messages. Times are milliseconds since the epoch.

CREATE TABLE tasks (
    id                INTEGER PRIMARY KEY AUTOINCREMENT,
    title             TEXT    NOT NULL,
    description       TEXT    NOT NULL DEFAULT '',
    status            TEXT    NOT NULL DEFAULT 'open'
                      CHECK (status IN ('open', 'in_progress', 'blocked', 'done', 'cancelled')),
    priority          TEXT    NOT NULL DEFAULT 'normal'
                      CHECK (priority IN ('low', 'normal', 'high', 'urgent')),
    due_at            BIGINT,
    assignee_id       INTEGER REFERENCES users (id) ON DELETE SET NULL,
    created_by        INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    channel_id        INTEGER REFERENCES conversations (id) ON DELETE SET NULL,
    source_message_id INTEGER REFERENCES messages (id) ON DELETE SET NULL,
    created_at        BIGINT  NOT NULL,
    updated_at        BIGINT  NOT NULL
);

CREATE INDEX tasks_assignee ON tasks (assignee_id);
CREATE INDEX tasks_created_by ON tasks (created_by);
CREATE INDEX tasks_channel ON tasks (channel_id);
CREATE INDEX tasks_source_message ON tasks (source_message_id);
