import { useCallback, useRef } from 'react';
import { client } from '../../service/client';

export const TYPING_SIGNAL_MS = 2500;

/** Tells the others the user is typing, at most once every 2.5 s. */
export function useTypingSignal(channelId: string): () => void {
  const last = useRef(0);
  return useCallback(() => {
    const now = Date.now();
    if (now - last.current <= TYPING_SIGNAL_MS) return;
    last.current = now;
    client.sendTyping(channelId);
  }, [channelId]);
}
