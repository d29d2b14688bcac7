-- Sessions say what they were opened from, so their owner can tell them apart and end them, and when their
-- owner last gave the password (or a code) again: changing a sign-in factor needs that to be recent.
ALTER TABLE sessions ADD COLUMN device TEXT NOT NULL DEFAULT '';
ALTER TABLE sessions ADD COLUMN confirmed_at BIGINT NOT NULL DEFAULT 0;

-- A pending second-factor sign-in whose password was wrong: it answers like any other and never succeeds, so
-- a locked account tells a guesser nothing about the password.
ALTER TABLE second_factor_challenges ADD COLUMN decoy BOOLEAN NOT NULL DEFAULT FALSE;
