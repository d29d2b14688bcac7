-- Recovery codes of the second factor, each usable once instead of an authenticator code; only their keyed
-- hashes are kept. And what administrators did to people's accounts, with who did it and when.

CREATE TABLE recovery_codes (
    user_id   INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    code_hash TEXT    NOT NULL,
    PRIMARY KEY (user_id, code_hash)
);

CREATE TABLE account_audit (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    -- The e-mail addresses are kept as they were, so the record still names both once an account is gone.
    actor_id      INTEGER REFERENCES users (id) ON DELETE SET NULL,
    actor_email   TEXT    NOT NULL,
    subject_id    INTEGER REFERENCES users (id) ON DELETE SET NULL,
    subject_email TEXT    NOT NULL,
    action        TEXT    NOT NULL,
    created_at    BIGINT  NOT NULL
);

CREATE INDEX account_audit_subject ON account_audit (subject_id, created_at);
