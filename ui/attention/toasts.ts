import { desktopHost } from '../desktop/host';
import { callHost, listenHost } from '../desktop/hostCommands';
import { isMainWindow, sanitizeLabel } from '../desktop/windowControl';
import { emitWindowEvent, listenWindowEvent } from '../desktop/windowEvents';
import { triggerOpenChannel } from './notifyEnv';

export const TOAST_W = 366;
export const TOAST_H_CALL = 132;
export const TOAST_H_REMINDER = 174;
export const TOAST_H_MESSAGE = 110;
export const TOAST_MARGIN_X = 18;
export const TOAST_MARGIN_BOTTOM = 54;
export const TOAST_GAP = 12;
export const TOAST_EVENT = 'korvel://toast-action';
/** How long an opening may wait for its window before the next one goes ahead. */
export const OPEN_WAIT_MS = 600;
const CLOSE_WAIT_MS = 400;

export type ToastKind = 'call' | 'reminder' | 'message';

export interface ToastRequest {
  kind: ToastKind;
  /** The call's conversation, the meeting occurrence or the message's conversation. */
  id: string;
  title: string;
  subtitle?: string;
  callType?: 'audio' | 'video';
  avatar?: string;
  body?: string;
  /** Meeting start, milliseconds since the epoch. */
  start?: number;
  theme?: string;
  accent?: string;
}

/** What each kind's buttons report to the main window. */
export interface ToastActions {
  call: 'accept' | 'decline';
  reminder: 'join' | 'dismiss';
  message: 'open' | 'dismiss';
}

export type ToastAction = {
  [K in ToastKind]: { kind: K; id: string; action: ToastActions[K] };
}[ToastKind];

export function toastLabel(kind: string, id: string): string {
  return sanitizeLabel(`mtoast-${kind}-${id}`);
}

export function toastHeight(kind: string): number {
  if (kind === 'reminder') return TOAST_H_REMINDER;
  if (kind === 'message') return TOAST_H_MESSAGE;
  return TOAST_H_CALL;
}

export interface Monitor {
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
}

/**
 * Bottom right of the monitor in logical pixels, `slot` toasts up. Each slot below counts with the new toast's
 * own height, whatever the toasts there measure.
 */
export function toastPlace(
  height: number,
  slot: number,
  monitor: Partial<Monitor> | null,
): { x: number; y: number } {
  const f = monitor?.scaleFactor || 1;
  const width = monitor?.width ? monitor.width / f : 1920;
  const screenHeight = monitor?.height ? monitor.height / f : 1080;
  const left = (monitor?.x ?? 0) / f;
  const top = (monitor?.y ?? 0) / f;
  return {
    x: Math.round(left + width - TOAST_W - TOAST_MARGIN_X),
    y: Math.round(top + screenHeight - height - TOAST_MARGIN_BOTTOM - slot * (height + TOAST_GAP)),
  };
}

// Stacking places of the toasts this window opened, 0 lowest; a freed place stays for the next toast.
const toastSlots: (string | null)[] = [];

export function claimSlot(label: string): number {
  const free = toastSlots.indexOf(null);
  if (free >= 0) {
    toastSlots[free] = label;
    return free;
  }
  toastSlots.push(label);
  return toastSlots.length - 1;
}

export function releaseSlot(label: string): void {
  const held = toastSlots.indexOf(label);
  if (held >= 0) toastSlots[held] = null;
}

/** The toast page's address: the request's non-empty members after `toast`, `kind`, `id` and `title`. */
export function toastPage(request: ToastRequest): string {
  const query = new URLSearchParams([
    ['toast', '1'],
    ['kind', request.kind],
    ['id', request.id],
    ['title', request.title],
  ]);
  const optional: [string, string | number | undefined][] = [
    ['subtitle', request.subtitle],
    ['callType', request.callType],
    ['avatar', request.avatar],
    ['body', request.body],
    ['start', request.start],
    ['theme', request.theme],
    ['accent', request.accent],
  ];
  for (const [name, value] of optional) {
    if (value !== undefined && value !== '') query.append(name, String(value));
  }
  return `index.html?${query.toString()}`;
}

export interface ToastParams {
  kind: string;
  id: string;
  title: string;
  subtitle: string;
  callType: string;
  avatar: string;
  body: string;
  start: number;
  theme: string;
  accent: string;
}

/** A toast page's parameters, missing ones read as defaults. */
export function readToastParams(search: string): ToastParams {
  const params = new URLSearchParams(search);
  const text = (name: string) => params.get(name) ?? '';
  return {
    kind: params.get('kind') ?? 'call',
    id: text('id'),
    title: text('title'),
    subtitle: text('subtitle'),
    callType: params.get('callType') ?? 'audio',
    avatar: text('avatar'),
    body: text('body'),
    start: Number(params.get('start') ?? 0) || 0,
    theme: text('theme'),
    accent: text('accent'),
  };
}

const WINDOW_DESTROYED = 'korvel://window-destroyed';
const goneWaiters = new Map<string, Set<() => void>>();
let destroyedHeard: Promise<void> | null = null;

// Once per page: a toast window that goes frees its place and ends any wait for it.
function hearDestroyed(): Promise<void> {
  destroyedHeard ??= listenHost(WINDOW_DESTROYED, (payload) => {
    const label = (payload as { label?: unknown } | null)?.label;
    if (typeof label !== 'string') return;
    releaseSlot(label);
    for (const done of goneWaiters.get(label) ?? []) done();
    goneWaiters.delete(label);
  }).then(
    () => undefined,
    () => undefined,
  );
  return destroyedHeard;
}

/** Resolves when `work` settles or `ms` have passed, whichever comes first; never rejects. */
function within(ms: number, work: Promise<unknown>): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    work.then(done, done);
  });
}

function gone(label: string): Promise<void> {
  return new Promise((resolve) => {
    const waiters = goneWaiters.get(label) ?? new Set();
    waiters.add(resolve);
    goneWaiters.set(label, waiters);
  });
}

async function closeAndWait(label: string): Promise<void> {
  releaseSlot(label);
  const closed = gone(label);
  try {
    await callHost('window_action', { action: 'close', label });
  } catch {
    return;
  }
  await within(CLOSE_WAIT_MS, closed);
}

async function openOne(request: ToastRequest): Promise<void> {
  await hearDestroyed();
  const label = toastLabel(request.kind, request.id);
  if (await callHost('window_exists', { label })) {
    if (request.kind !== 'message') {
      await callHost('window_action', { action: 'focus', label }).catch(() => undefined);
      return;
    }
    // A newer message replaces the toast of its conversation.
    await closeAndWait(label);
  }
  const height = toastHeight(request.kind);
  const monitor = (await callHost('current_monitor').catch(() => null)) as Partial<Monitor> | null;
  const slot = claimSlot(label);
  const created = callHost('open_window', {
    label,
    url: toastPage(request),
    title: request.title || 'Reunião',
    width: TOAST_W,
    height,
    ...toastPlace(height, slot, monitor),
    decorations: false,
    resizable: false,
    alwaysOnTop: true,
    skipTaskbar: true,
    focus: false,
    transparent: true,
  }).catch((error: unknown) => {
    releaseSlot(label);
    console.error('[toast] erro ao abrir janela', error);
  });
  await within(OPEN_WAIT_MS, created);
}

let openings: Promise<void> = Promise.resolve();

/**
 * Queues a toast window; answers once it is open (or failed, or took too long). Openings run one after
 * another so that two toasts raised together get different places. Outside the host nothing opens.
 */
export function openMeetingToast(request: ToastRequest): Promise<void> {
  if (!desktopHost()) return Promise.resolve();
  const opening = openings.then(() => openOne(request));
  openings = opening.catch((error: unknown) => {
    console.error('[toast] erro ao abrir janela', error);
  });
  return openings;
}

export async function closeMeetingToast(kind: ToastKind, id: string): Promise<void> {
  if (!desktopHost()) return;
  const label = toastLabel(kind, id);
  try {
    if (await callHost('window_exists', { label })) {
      await callHost('window_action', { action: 'close', label });
    }
  } catch {
    // A toast that cannot be closed goes with its own buttons.
  }
}

/** Tells every window what the user chose on a toast. */
export function emitToastAction(action: ToastAction): Promise<void> {
  return emitWindowEvent(TOAST_EVENT, action, '[toast] falha ao emitir ação');
}

/** Hears the toasts' actions; answers the function that stops. Outside the host nothing is heard. */
export function listenToastAction(handler: (action: ToastAction) => void): () => void {
  return listenWindowEvent(TOAST_EVENT, handler, '[toast] falha ao escutar ações');
}

/** In the main window, a message toast's "open" brings its conversation up and closes the toast. */
export function installMessageToastActions(): () => void {
  return listenToastAction((toast) => {
    if (toast.kind !== 'message' || toast.action !== 'open' || !isMainWindow()) return;
    triggerOpenChannel(toast.id);
    void closeMeetingToast('message', toast.id);
  });
}
