export const ALIAS: Readonly<Record<string, string>> = {
  chat: 'chat',
  messages: 'messages-edit',
  activity: 'messages-badge',
  info: 'info-menu',
  typing: 'info-menu',
  teams: '3-users',
  group: '3-users',
  calls: 'call-phone',
  call: 'call-phone',
  'call-incoming': 'call-receive',
  'call-outgoing': 'call-sending',
  meetings: 'calendar-check',
  calendar: 'calendar-check',
  agenda: 'calendar-check',
  'agenda-estudio': 'video-camera',
  camera: 'video-camera',
  video: 'video-camera',
  'video-off': 'video-camera-disbale',
  files: 'folder-file',
  folder: 'folder-file',
  people: '3-user',
  user: '3-user',
  settings: 'setting',
  support: 'question-mark-circle',
  help: 'question-mark-circle',
  search: 'search-menu',
  star: 'star',
  filter: 'filter',
  globe: 'earth',
  flag: 'flag',
  pin: 'pin',
  loading: 'loading-circle-4',
  party: 'party',
  whiteboard: 'grid-interface',
  grid: 'grid-interface',
  tasks: 'check-sqaure',
};

/** Runs of "-" are kept here, unlike emoji slugs. */
export function iconKeyOf(fileName: string): string {
  return fileName
    .replace(/\.json$/i, '')
    .trim()
    .toLowerCase()
    .replace(/\s+/g, '-');
}

export function buildIconCatalog(files: Record<string, unknown>): Map<string, unknown> {
  return new Map(
    Object.entries(files).map(([path, data]) => [
      iconKeyOf(path.slice(path.lastIndexOf('/') + 1)),
      data,
    ]),
  );
}

export const CATALOG = buildIconCatalog(
  import.meta.glob<unknown>('../../assets/icons/*.json', { eager: true, import: 'default' }),
);

export function resolveIcon(name: string, catalog: Map<string, unknown> = CATALOG): unknown {
  const key = name.trim().toLowerCase();
  return catalog.get(ALIAS[key] ?? key);
}
