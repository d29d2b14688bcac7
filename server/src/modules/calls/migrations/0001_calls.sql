-- The call history. The service is the only writer: a call starts when its caller rings, each person's row
-- follows what they did (answered, declined, let it ring out), and the visits to the conversation's call room
-- say how long it lasted. Times are milliseconds since the epoch.

CREATE TABLE calls (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    caller_id       INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    type            TEXT    NOT NULL CHECK (type IN ('audio', 'video')),
    started_at      BIGINT  NOT NULL
);

CREATE INDEX calls_conversation ON calls (conversation_id, started_at);

-- `answer`: 'caller'; 'ringing' until the person answers; 'accepted', 'declined', or 'missed' when the caller
-- gave up first.
CREATE TABLE call_participants (
    call_id INTEGER NOT NULL REFERENCES calls (id) ON DELETE CASCADE,
    user_id INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    answer  TEXT    NOT NULL CHECK (answer IN ('caller', 'ringing', 'accepted', 'declined', 'missed')),
    PRIMARY KEY (call_id, user_id)
);

CREATE INDEX call_participants_user ON call_participants (user_id, call_id);

-- Each time a socket is in a conversation's call room: a call lasts while two or more people are there.
-- Kept apart from the calls, as a call window may join its room before the ring that starts the call is
-- recorded (they travel on different connections, possibly to different nodes).
CREATE TABLE call_room_visits (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    user_id         INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    socket_id       TEXT    NOT NULL,
    joined_at       BIGINT  NOT NULL,
    left_at         BIGINT
);

CREATE INDEX call_room_visits_conversation ON call_room_visits (conversation_id, joined_at);
CREATE INDEX call_room_visits_socket ON call_room_visits (socket_id);
