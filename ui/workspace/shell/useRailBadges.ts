import { useEffect, useState } from 'react';
import { atendimentoApi } from '../../service/atendimentoApi';
import { client } from '../../service/client';
import { onServerEvent } from '../../service/realtime';

const QUEUE_EVENTS = [
  'atendimento:message:new',
  'atendimento:message:read',
  'atendimento:conversation:new',
];

/** Unread activity entries, reloaded on every activity change. */
export function useActivityBadge(): number {
  const [count, setCount] = useState(0);
  useEffect(() => {
    let current = true;
    const load = () => {
      client
        .listActivity()
        .then((entries) => {
          if (current) setCount(entries.filter((entry) => !entry.read).length);
        })
        .catch(() => undefined);
    };
    load();
    const stop = client.onActivityChanged(load);
    return () => {
      current = false;
      stop();
    };
  }, []);
  return count;
}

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
