import { useEffect, useState } from 'react';
import { client } from '../../service/client';

export const TYPING_SHOWN_MS = 4000;

/** Who is typing in the conversation now: user id → display name, each for 4 s after their signal. */
export function useTyping(channelId: string, meId: string, nameOf: (userId: string) => string | undefined) {
  const [typing, setTyping] = useState<Record<string, string>>({});

  useEffect(() => {
    const timers = new Map<string, ReturnType<typeof setTimeout>>();
    setTyping({});
    const stop = client.onTyping((event) => {
      if (event.channelId !== channelId || event.userId === meId) return;
      const name = event.name ?? nameOf(event.userId) ?? 'Alguém';
      setTyping((current) => ({ ...current, [event.userId]: name }));
      clearTimeout(timers.get(event.userId));
      timers.set(
        event.userId,
        setTimeout(() => {
          timers.delete(event.userId);
          setTyping((current) => {
            const { [event.userId]: _gone, ...rest } = current;
            return rest;
          });
        }, TYPING_SHOWN_MS),
      );
    });
    return () => {
      stop();
      for (const timer of timers.values()) clearTimeout(timer);
    };
  }, [channelId, meId, nameOf]);

  return Object.values(typing);
}
