import type { LucideIcon } from 'lucide-react';
import type { ComponentType } from 'react';
import type { User } from '../service/records';

/**
 * The rail's sections, in order; a separator goes before the first entry shown of a separated one.
 */
export const RAIL_SECTIONS = [
  { id: 'main', separated: false },
  { id: 'support', separated: true },
  { id: 'business', separated: true },
  { id: 'end', separated: false },
] as const;

export type RailSection = (typeof RAIL_SECTIONS)[number]['id'];

/** An item a module offers the command palette: found by its title, it opens the module at the item. */
export interface PaletteEntry {
  id: string;
  title: string;
  subtitle?: string;
}

/** What the shell knows of a module: everything it draws or runs for it comes from here. */
export interface ModuleManifest {
  id: string;
  rail: {
    icon: LucideIcon;
    label: string;
    /** Place within its section, smallest first. */
    order: number;
    section: RailSection;
  };
  /** The module the window opens on: it cannot be hidden and stands in for one no longer offered. */
  home?: boolean;
  /** Who may open the module; everyone when absent. */
  gate?: (user: User) => boolean;
  /**
   * Its screen: `React.lazy` for a business module, so the first load stays small. Without one the
   * module shows its name and that it is on its way.
   */
  panel?: ComponentType;
  /** A command palette entry that goes to the module. */
  palette?: { title: string };
  /**
   * Items of its own in the command palette, under `group`, asked for as the palette opens (none when
   * that fails). Choosing one shows the module with the item (`itemToShow` of the navigation store).
   */
  paletteSource?: { group: string; load: () => Promise<PaletteEntry[]> };
  /** Its row in the settings' list of modules one may hide, placed by `order`. */
  settings?: { label: string; description: string; order: number };
  /** The rail badge's count; `shown` tells whether the module is on the rail at all. */
  useBadge?: (shown: boolean) => number;
  /** The realtime events the module listens to. */
  events?: readonly string[];
}

/** Modules in rail order: by section, then by their order within it. */
export function inRailOrder(modules: readonly ModuleManifest[]): ModuleManifest[] {
  const section = (module: ModuleManifest) =>
    RAIL_SECTIONS.findIndex((candidate) => candidate.id === module.rail.section);
  return [...modules].sort((a, b) => section(a) - section(b) || a.rail.order - b.rail.order);
}
