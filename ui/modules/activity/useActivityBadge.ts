import { useEffect, useState } from 'react';
import { client } from '../../service/client';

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
