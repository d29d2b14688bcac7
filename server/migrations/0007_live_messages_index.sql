-- The conversation list counts each member's unread messages and reads each conversation's newest one; this
-- index answers both from the index alone, without a visit to every message row.
CREATE INDEX messages_live ON messages (conversation_id, id, author_id, system) WHERE deleted_at IS NULL;
