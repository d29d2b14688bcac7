import { useEffect, useState } from 'react';

/** A flag that falls back to false `ms` after it is raised; lowering it early is allowed. */
export function useBriefFlag(ms: number): [boolean, (raised: boolean) => void] {
  const [raised, setRaised] = useState(false);
  useEffect(() => {
    if (!raised) return;
    const timer = window.setTimeout(() => {
      setRaised(false);
    }, ms);
    return () => {
      window.clearTimeout(timer);
    };
  }, [raised, ms]);
  return [raised, setRaised];
}
