-- One-time sign-in codes, the second factor, pending second-factor sign-ins, password recovery, and the
-- people outside the organisation that can be looked up by address.
-- Codes and tokens are kept only as hashes; the second-factor secret only sealed with the service's key.

CREATE TABLE login_codes (
    user_id    INTEGER PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
    code_hash  TEXT    NOT NULL,
    expires_at BIGINT  NOT NULL,
    failures   INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE second_factors (
    user_id       INTEGER PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
    sealed_secret TEXT    NOT NULL,
    enabled       BOOLEAN NOT NULL DEFAULT FALSE,
    -- The last time step a code was accepted for: a code counts once.
    last_step     BIGINT  NOT NULL DEFAULT 0
);

CREATE TABLE second_factor_challenges (
    token_hash TEXT    PRIMARY KEY,
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    expires_at BIGINT  NOT NULL,
    failures   INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX second_factor_challenges_user ON second_factor_challenges (user_id);

CREATE TABLE password_resets (
    token_hash TEXT    PRIMARY KEY,
    user_id    INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    expires_at BIGINT  NOT NULL
);

CREATE INDEX password_resets_user ON password_resets (user_id);

CREATE TABLE external_contacts (
    id         INTEGER PRIMARY KEY,
    email      TEXT    NOT NULL UNIQUE CHECK (email = lower(email)),
    first_name TEXT    NOT NULL,
    last_name  TEXT    NOT NULL DEFAULT '',
    company    TEXT    NOT NULL DEFAULT '',
    phone      TEXT    NOT NULL DEFAULT ''
);
