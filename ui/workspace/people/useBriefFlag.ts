import { useCallback, useEffect, useRef, useState } from 'react';

export interface BriefFlag {
  raised: boolean;
  /** Raises the flag; it falls back by itself `ms` later. */
  raise: () => void;
  lower: () => void;
}

/** A notice that shows for a while; the timer starts when it is raised, not on a later render. */
export function useBriefFlag(ms: number): BriefFlag {
  const [raised, setRaised] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  const lower = useCallback(() => {
    window.clearTimeout(timer.current);
    setRaised(false);
  }, []);
  const raise = useCallback(() => {
    window.clearTimeout(timer.current);
    setRaised(true);
    timer.current = window.setTimeout(() => {
      setRaised(false);
    }, ms);
  }, [ms]);
  useEffect(
    () => () => {
      window.clearTimeout(timer.current);
    },
    [],
  );
  return { raised, raise, lower };
}
