-- The message search index: a GIN index over the messages' text as words, folded to lower case by the
-- "simple" configuration and to plain letters by unaccent, so "acao" finds "ação". The index follows the
-- table by itself. unaccent is only "stable" (its dictionary could change), so an index needs a
-- fixed-dictionary wrapper.
CREATE EXTENSION IF NOT EXISTS unaccent SCHEMA public;
CREATE OR REPLACE FUNCTION korvel_unaccent(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$ SELECT public.unaccent('public.unaccent'::regdictionary, $1) $$;
CREATE INDEX IF NOT EXISTS messages_words ON messages USING gin (to_tsvector('simple', korvel_unaccent(text)));
