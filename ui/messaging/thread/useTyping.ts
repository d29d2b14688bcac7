import { useEffect, useState } from 'react';
import { client } from '../../service/client';

export const TYPING_SHOWN_MS = 4000;

interface Typing {
  channelId: string;
  /** User id → display name. */
  names: Readonly<Record<string, string>>;
}

function without(names: Readonly<Record<string, string>>, userId: string): Record<string, string> {
  return Object.fromEntries(Object.entries(names).filter(([id]) => id !== userId));
}

/** Who is typing in the conversation now, each shown for 4 s after their last signal. */
export function useTyping(
  channelId: string,
  meId: string,
  nameOf: (userId: string) => string | undefined,
): string[] {
  const [typing, setTyping] = useState<Typing>({ channelId, names: {} });

  useEffect(() => {
    const timers = new Map<string, ReturnType<typeof setTimeout>>();
    const stop = client.onTyping((event) => {
      if (event.channelId !== channelId || event.userId === meId) return;
      const name = event.name ?? nameOf(event.userId) ?? 'Alguém';
      setTyping((current) => ({
        channelId,
        names: { ...(current.channelId === channelId ? current.names : {}), [event.userId]: name },
      }));
      clearTimeout(timers.get(event.userId));
      timers.set(
        event.userId,
        setTimeout(() => {
          timers.delete(event.userId);
          setTyping((current) => ({ ...current, names: without(current.names, event.userId) }));
        }, TYPING_SHOWN_MS),
      );
    });
    // Someone's message ends their typing.
    const stopMessages = client.onMessage((messageChannelId, message) => {
      if (messageChannelId !== channelId) return;
      clearTimeout(timers.get(message.authorId));
      timers.delete(message.authorId);
      setTyping((current) => ({ ...current, names: without(current.names, message.authorId) }));
    });
    return () => {
      stop();
      stopMessages();
      for (const timer of timers.values()) clearTimeout(timer);
    };
  }, [channelId, meId, nameOf]);

  // A change of conversation forgets everyone at once.
  return typing.channelId === channelId ? Object.values(typing.names) : [];
}
