-- Who was taken out of a conversation by someone else. Such a person does not walk back into a public team
-- channel by themselves (joining it, or joining its team again); being added back by a member who may add
-- people ends the record.
CREATE TABLE conversation_removals (
    conversation_id INTEGER NOT NULL REFERENCES conversations (id) ON DELETE CASCADE,
    user_id         INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    removed_at      BIGINT  NOT NULL,
    PRIMARY KEY (conversation_id, user_id)
);
