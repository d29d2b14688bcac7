-- Each person's activity feed (mentions, replies, reactions, calls, invitations, notices) and the
-- preferences the client keeps for them (sidebar sections, hidden modules...), stored as the client sent them.
-- Times are milliseconds since the epoch, written by the service.

CREATE TABLE activities (
    id         INTEGER PRIMARY KEY,
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    kind       TEXT    NOT NULL
               CHECK (kind IN ('mention', 'reaction', 'reply', 'missed_call', 'meeting', 'agenda', 'system')),
    actor_id   INTEGER REFERENCES users (id) ON DELETE SET NULL,
    summary    TEXT    NOT NULL,
    channel_id INTEGER REFERENCES conversations (id) ON DELETE SET NULL,
    ts         BIGINT  NOT NULL,
    read       BOOLEAN NOT NULL DEFAULT FALSE
);

CREATE INDEX activities_user ON activities (user_id, id);

CREATE TABLE user_preferences (
    user_id    INTEGER PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
    document   TEXT    NOT NULL,
    updated_at BIGINT  NOT NULL
);
