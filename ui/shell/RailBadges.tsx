import { useEffect, useState } from 'react';
import { MODULES } from '../modules';
import type { ModuleManifest } from '../workspace/moduleManifest';
import type { Badges } from './railModel';

type Counted = ModuleManifest & { useBadge: NonNullable<ModuleManifest['useBadge']> };

const COUNTED = MODULES.filter((module): module is Counted => module.useBadge !== undefined);

/** Runs one module's badge hook and reports its count. */
function BadgeProbe({
  module,
  shown,
  onCount,
}: {
  module: Counted;
  shown: boolean;
  onCount: (id: string, count: number) => void;
}) {
  const count = module.useBadge(shown);
  useEffect(() => {
    onCount(module.id, count);
  }, [module.id, count, onCount]);
  return null;
}

/** The rail badges of every module that counts something; each module's hook runs on its own. */
export function useRailBadges(shown: Set<string>): { badges: Badges; probes: React.ReactNode } {
  const [badges, setBadges] = useState<Badges>({});
  const [onCount] = useState(
    () => (id: string, count: number) =>
      setBadges((all) => (all[id] === count ? all : { ...all, [id]: count })),
  );
  const probes = COUNTED.map((module) => (
    <BadgeProbe key={module.id} module={module} shown={shown.has(module.id)} onCount={onCount} />
  ));
  return { badges, probes };
}
