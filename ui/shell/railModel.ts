import type { LucideIcon } from 'lucide-react';
import { MODULES } from '../modules';
import type { User } from '../service/records';
import { inRailOrder, RAIL_SECTIONS, type ModuleManifest } from '../workspace/moduleManifest';

export type RailEntry =
  | { kind: 'button'; id: string; icon: LucideIcon; label: string; active: boolean; badge: number }
  | { kind: 'separator'; id: string };

export type Badges = Partial<Record<string, number>>;

const MAX_BADGE = 99;

export function badgeText(count: number): string {
  return count > MAX_BADGE ? `${MAX_BADGE}+` : String(count);
}

export const HOME = MODULES.find((module) => module.home)?.id ?? MODULES[0].id;

export function manifestOf(id: string): ModuleManifest | undefined {
  return MODULES.find((module) => module.id === id);
}

/** Modules the user may open and has not hidden; the home module always. */
export function shownModules(me: User, hiddenModules: readonly string[]): Set<string> {
  return new Set(
    MODULES.filter(
      (module) =>
        module.id === HOME || ((module.gate?.(me) ?? true) && !hiddenModules.includes(module.id)),
    ).map((module) => module.id),
  );
}

/** The module on screen: the home module stands in for a hidden or no longer offered one. */
export function effectiveModule(module: string, shown: Set<string>): string {
  return manifestOf(module) && !shown.has(module) ? HOME : module;
}

/** The settings' rows of the modules offered, in the settings' order. */
export function settingsRows(
  offered: ReadonlySet<string>,
): { key: string; t: string; d: string }[] {
  return MODULES.flatMap((module) =>
    module.settings && offered.has(module.id) ? [{ module, row: module.settings }] : [],
  )
    .sort((a, b) => a.row.order - b.row.order)
    .map(({ module, row }) => ({ key: module.id, t: row.label, d: row.description }));
}

/** Rail entries in rail order, a separator before each separated section that shows anything. */
export function railEntries(shown: Set<string>, current: string, badges: Badges): RailEntry[] {
  const ordered = inRailOrder(MODULES).filter((module) => shown.has(module.id));
  return RAIL_SECTIONS.flatMap((section) => {
    const buttons: RailEntry[] = ordered
      .filter((module) => module.rail.section === section.id)
      .map(({ id, rail }) => ({
        kind: 'button',
        id,
        icon: rail.icon,
        label: rail.label,
        active: id === current,
        badge: badges[id] ?? 0,
      }));
    return section.separated && buttons.length > 0
      ? [{ kind: 'separator', id: `sep-${section.id}` } satisfies RailEntry, ...buttons]
      : buttons;
  });
}
