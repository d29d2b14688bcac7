/**
 * The typed copy of the host's command catalogue (host/commands.json; a test keeps the two equal).
 * `callHost` takes only these names with their arguments, so a command the host lacks fails to compile
 * or, while it is only planned, fails at run time the way the host answers an unknown command;
 * `listenHost` likewise takes only the events the host sends.
 */
import { desktopHost } from './host';

type ArgType = 'string' | 'number' | 'boolean' | 'object' | 'any';
type ArgSpec = ArgType | `${ArgType}?`;

interface CommandSpec {
  readonly args: Readonly<Record<string, ArgSpec>>;
  readonly result: string;
  readonly access: 'any' | 'trusted';
  readonly status: 'offered' | 'planned';
}

const WINDOW_OPTIONS = {
  label: 'string',
  url: 'string',
  title: 'string',
  width: 'number',
  height: 'number',
  minWidth: 'number?',
  minHeight: 'number?',
  x: 'number?',
  y: 'number?',
  center: 'boolean?',
  resizable: 'boolean?',
  decorations: 'boolean?',
  alwaysOnTop: 'boolean?',
  skipTaskbar: 'boolean?',
  focus: 'boolean?',
  transparent: 'boolean?',
} as const;

export const HOST_COMMANDS = {
  get_config: { args: {}, result: 'object', access: 'any', status: 'offered' },
  set_config: { args: { config: 'object' }, result: 'null', access: 'any', status: 'offered' },
  save_token: { args: { token: 'string' }, result: 'null', access: 'any', status: 'offered' },
  load_token: { args: {}, result: 'string|null', access: 'any', status: 'offered' },
  clear_token: { args: {}, result: 'null', access: 'any', status: 'offered' },
  is_autostart: { args: {}, result: 'boolean', access: 'any', status: 'offered' },
  set_autostart: { args: { enabled: 'boolean' }, result: 'null', access: 'any', status: 'offered' },
  system_idle_seconds: { args: {}, result: 'number', access: 'any', status: 'offered' },
  quit_app: { args: {}, result: 'null', access: 'any', status: 'offered' },
  get_app_version: { args: {}, result: 'string', access: 'trusted', status: 'offered' },
  window_label: { args: {}, result: 'string', access: 'any', status: 'offered' },
  window_action: {
    args: { action: 'string', label: 'string?' },
    result: 'null',
    access: 'trusted',
    status: 'offered',
  },
  open_window: { args: WINDOW_OPTIONS, result: 'null', access: 'trusted', status: 'offered' },
  window_exists: {
    args: { label: 'string' },
    result: 'boolean',
    access: 'trusted',
    status: 'offered',
  },
  window_geometry: {
    args: { label: 'string?' },
    result: 'object',
    access: 'trusted',
    status: 'offered',
  },
  current_monitor: { args: {}, result: 'object|null', access: 'trusted', status: 'offered' },
  emit_event: {
    args: { event: 'string', payload: 'any' },
    result: 'null',
    access: 'trusted',
    status: 'offered',
  },
  listen_event: { args: { event: 'string' }, result: 'null', access: 'trusted', status: 'offered' },
  unlisten_event: {
    args: { event: 'string' },
    result: 'null',
    access: 'trusted',
    status: 'offered',
  },
  notification_permission_granted: {
    args: {},
    result: 'boolean',
    access: 'trusted',
    status: 'offered',
  },
  request_notification_permission: {
    args: {},
    result: 'string',
    access: 'trusted',
    status: 'offered',
  },
  send_notification: {
    args: { title: 'string', body: 'string?' },
    result: 'null',
    access: 'trusted',
    status: 'offered',
  },
  set_badge_count: {
    args: { count: 'number' },
    result: 'null',
    access: 'trusted',
    status: 'offered',
  },
  system_color_scheme: { args: {}, result: 'string|null', access: 'trusted', status: 'offered' },
  check_update: { args: {}, result: 'object|null', access: 'trusted', status: 'offered' },
  download_and_install_update: { args: {}, result: 'null', access: 'trusted', status: 'offered' },
  relaunch_app: { args: {}, result: 'null', access: 'trusted', status: 'offered' },
} as const satisfies Record<string, CommandSpec>;

export type HostCommand = keyof typeof HOST_COMMANDS;

/** What the host itself sends to the windows that listen, with the members of each payload. */
export const HOST_EVENTS = {
  'korvel://color-scheme-changed': { payload: { scheme: 'string|null' } },
  'korvel://update-progress': { payload: { event: 'string', data: 'object?' } },
  'korvel://window-destroyed': { payload: { label: 'string' } },
} as const satisfies Record<string, { readonly payload: Readonly<Record<string, string>> }>;

export type HostEvent = keyof typeof HOST_EVENTS;

type ValueOf<T> = T extends 'string'
  ? string
  : T extends 'number'
    ? number
    : T extends 'boolean'
      ? boolean
      : T extends 'object'
        ? object
        : unknown;

type ArgsSpecOf<C extends HostCommand> = (typeof HOST_COMMANDS)[C]['args'];

/** The argument record of a command: members marked "?" may be left out. */
export type HostArgs<C extends HostCommand> = {
  [K in keyof ArgsSpecOf<C> as ArgsSpecOf<C>[K] extends `${string}?` ? never : K]: ValueOf<
    ArgsSpecOf<C>[K]
  >;
} & {
  [K in keyof ArgsSpecOf<C> as ArgsSpecOf<C>[K] extends `${string}?` ? K : never]?: ValueOf<
    ArgsSpecOf<C>[K] extends `${infer T}?` ? T : never
  >;
};

/** Commands that take no arguments, or only optional ones. */
export type ArgFreeCommand = {
  [C in HostCommand]: Record<string, never> extends HostArgs<C> ? C : never;
}[HostCommand];

type ArgsParameter<C extends HostCommand> =
  Record<string, never> extends HostArgs<C> ? [args?: HostArgs<C>] : [args: HostArgs<C>];

/**
 * Runs a host command. Outside the host, and for commands the host does not offer yet, it fails like
 * an unknown command, so every caller's failure path is the one it already has.
 */
export async function callHost<C extends HostCommand>(
  command: C,
  ...args: ArgsParameter<C>
): Promise<unknown> {
  const host = desktopHost();
  const spec: CommandSpec = HOST_COMMANDS[command];
  if (!host || spec.status === 'planned') {
    throw new Error(`comando desconhecido: ${command}`);
  }
  return host.call(command, args[0]);
}

/**
 * Listens to an event the host sends; answers the function that stops listening. Outside the host
 * nothing is ever heard.
 */
export async function listenHost(
  event: HostEvent,
  handler: (payload: unknown) => void,
): Promise<() => Promise<void>> {
  const host = desktopHost();
  if (!host) return () => Promise.resolve();
  return host.on(event, handler);
}
