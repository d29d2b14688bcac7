-- People outside the organisation are named by an unguessable id, so their list cannot be walked by counting.
-- The service gives one to every contact without one when it starts.
ALTER TABLE external_contacts ADD COLUMN public_id TEXT;
CREATE UNIQUE INDEX external_contacts_public_id ON external_contacts (public_id);

-- What a person keeps stored is summed from the files of their messages: attachments are found by message.
CREATE INDEX uploads_user ON uploads (user_id, expires_at);
CREATE INDEX uploads_expiry ON uploads (expires_at);
CREATE INDEX attachments_blob ON attachments (blob_key);
CREATE INDEX uploads_blob ON uploads (blob_key);
