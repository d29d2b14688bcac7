-- Meeting rooms: one per room key ("call-<conversation>", "agenda-<event>", "meeting-<meeting>"), so everybody
-- who asks for the same key lands in the same room. The code is what a client presents to join.

CREATE TABLE meet_rooms (
    code       TEXT    PRIMARY KEY,
    key        TEXT    NOT NULL UNIQUE,
    title      TEXT    NOT NULL DEFAULT '',
    created_by INTEGER REFERENCES users (id) ON DELETE SET NULL,
    created_at BIGINT  NOT NULL
);
