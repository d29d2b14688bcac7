import { useCallback, useEffect, useRef, useState } from 'react';
import { client } from '../../service/client';

export const DRAFT_SAVE_DELAY_MS = 700;

interface Unsaved {
  text: string;
  replyToId?: string;
}

/** Text whose draft save failed (no connection), per conversation, kept until saved or sent. */
const unsavedDrafts = new Map<string, Unsaved & { save: number }>();
let saves = 0;

/** Saves answer in any order: only a later save replaces or clears what an earlier one kept. */
function saveDraft(channelId: string, draft: Unsaved): void {
  const save = ++saves;
  const keptEarlier = () => (unsavedDrafts.get(channelId)?.save ?? 0) <= save;
  client.saveDraft(channelId, draft.text, draft.replyToId).then(
    () => {
      if (keptEarlier()) unsavedDrafts.delete(channelId);
    },
    () => {
      if (keptEarlier()) unsavedDrafts.set(channelId, { ...draft, save });
    },
  );
}

/**
 * Loads the conversation's draft text: the text kept here when its save failed, else the service's.
 * `loaded` turns true whether one came or not.
 */
export function useDraftLoad(channelId: string, onText: (text: string) => void) {
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    const kept = unsavedDrafts.get(channelId);
    // Kept text is newer than the service's draft; it is offered to the service again.
    if (kept) saveDraft(channelId, kept);
    (kept ? Promise.resolve(kept) : client.getDraft(channelId))
      .then((draft) => {
        if (current && draft?.text) onText(draft.text);
      })
      .catch(() => undefined)
      .finally(() => {
        if (current) setLoadedFor(channelId);
      });
    return () => {
      current = false;
    };
  }, [channelId, onText]);
  return loadedFor === channelId;
}

/** Saves the draft 700 ms after the last change; leaving the conversation cancels a pending save. */
export function useDraftSaver(channelId: string) {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(
    () => () => {
      clearTimeout(timer.current);
    },
    [channelId],
  );
  const schedule = useCallback(
    (text: string, replyToId?: string) => {
      clearTimeout(timer.current);
      timer.current = setTimeout(() => {
        saveDraft(channelId, { text, replyToId });
      }, DRAFT_SAVE_DELAY_MS);
    },
    [channelId],
  );
  /** After a send or schedule the draft is emptied at once. */
  const clearNow = useCallback(() => {
    clearTimeout(timer.current);
    unsavedDrafts.delete(channelId);
    saveDraft(channelId, { text: '' });
  }, [channelId]);
  return { schedule, clearNow };
}
