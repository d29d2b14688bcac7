import { useCallback, useEffect, useRef, useState } from 'react';
import { client } from '../../service/client';

export const DRAFT_SAVE_DELAY_MS = 700;

/** Loads the conversation's saved draft text; `loaded` turns true whether it came or not. */
export function useDraftLoad(channelId: string, onText: (text: string) => void) {
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    client
      .getDraft(channelId)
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
        client.saveDraft(channelId, text, replyToId).catch(() => undefined);
      }, DRAFT_SAVE_DELAY_MS);
    },
    [channelId],
  );
  /** After a send or schedule the draft is emptied at once. */
  const clearNow = useCallback(() => {
    clearTimeout(timer.current);
    client.saveDraft(channelId, '').catch(() => undefined);
  }, [channelId]);
  return { schedule, clearNow };
}
