import { useEffect, useState } from 'react';
import { atendimentoApi } from '../../service/atendimentoApi';
import { onServerEvent } from '../../service/realtime';

export const QUEUE_EVENTS = [
  'atendimento:message:new',
  'atendimento:message:read',
  'atendimento:conversation:new',
] as const;

/** The graduate queue's unread count while its module is shown; 0 otherwise. */
export function useQueueBadge(shown: boolean): number {
  const [count, setCount] = useState(0);
  useEffect(() => {
    if (!shown) return undefined;
    let current = true;
    const load = () => {
      atendimentoApi
        .naoLidas()
        .then((total) => {
          if (current) setCount(total);
        })
        .catch(() => undefined);
    };
    load();
    const stops = QUEUE_EVENTS.map((event) => onServerEvent(event, load));
    return () => {
      current = false;
      for (const stop of stops) stop();
    };
  }, [shown]);
  return shown ? count : 0;
}
