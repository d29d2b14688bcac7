-- People of the organisation, their roles and permission keys, and the sessions they sign in with.
-- Times are milliseconds since the epoch, written by the service.

CREATE TABLE users (
    id            INTEGER PRIMARY KEY,
    email         TEXT    NOT NULL UNIQUE CHECK (email = lower(email)),
    first_name    TEXT    NOT NULL,
    last_name     TEXT    NOT NULL,
    job_title     TEXT    NOT NULL DEFAULT '',
    department    TEXT    NOT NULL DEFAULT '',
    phone         TEXT    NOT NULL DEFAULT '',
    company       TEXT    NOT NULL DEFAULT '',
    manager_id    INTEGER REFERENCES users (id) ON DELETE SET NULL,
    avatar        TEXT,
    presence      TEXT    NOT NULL DEFAULT 'offline'
                  CHECK (presence IN ('available', 'busy', 'dnd', 'away', 'offline')),
    status_text   TEXT    NOT NULL DEFAULT '',
    password_hash TEXT    NOT NULL,
    created_at    BIGINT  NOT NULL
);

CREATE INDEX users_manager ON users (manager_id);

CREATE TABLE user_roles (
    user_id INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    role    TEXT    NOT NULL,
    PRIMARY KEY (user_id, role)
);

CREATE TABLE user_permissions (
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    permission TEXT    NOT NULL,
    PRIMARY KEY (user_id, permission)
);

-- Only the SHA-256 of a session token is kept, so a copy of the database cannot be used to sign in.
CREATE TABLE sessions (
    token_hash   TEXT    PRIMARY KEY,
    user_id      INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at   BIGINT  NOT NULL,
    expires_at   BIGINT  NOT NULL,
    last_seen_at BIGINT  NOT NULL
);

CREATE INDEX sessions_user ON sessions (user_id);
CREATE INDEX sessions_expiry ON sessions (expires_at);
