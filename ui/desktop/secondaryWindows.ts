import { desktopHost } from './host';
import { callHost } from './hostCommands';
import { sanitizeLabel } from './windowControl';

interface WindowSpec {
  label: string;
  page: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  center: boolean;
  browserTarget: string;
  logPrefix: '[popout]' | '[call]' | '[fmaction]';
}

/**
 * In the host a window already holding the label is focused instead, so a conversation, call or
 * graduate action is never open twice.
 */
async function openWindow(spec: WindowSpec): Promise<void> {
  if (!desktopHost()) {
    window.open(`/${spec.page}`, spec.browserTarget, `width=${spec.width},height=${spec.height}`);
    return;
  }
  try {
    if (await callHost('window_exists', { label: spec.label })) {
      await callHost('window_action', { action: 'focus', label: spec.label });
      return;
    }
    await callHost('open_window', {
      label: spec.label,
      url: spec.page,
      title: spec.title,
      width: spec.width,
      height: spec.height,
      minWidth: spec.minWidth,
      minHeight: spec.minHeight,
      center: spec.center,
      decorations: false,
      resizable: true,
    });
  } catch (error) {
    console.error(`${spec.logPrefix} erro ao abrir janela`, error);
  }
}

export function channelWindowSpec(channelId: string, name?: string): WindowSpec {
  return {
    label: `conv-${channelId}`,
    page: `index.html?popout=${encodeURIComponent(channelId)}`,
    title: name || 'Conversa',
    width: 520,
    height: 720,
    minWidth: 380,
    minHeight: 480,
    center: false,
    browserTarget: '_blank',
    logPrefix: '[popout]',
  };
}

export function openChannelWindow(channelId: string, name?: string): Promise<void> {
  return openWindow(channelWindowSpec(channelId, name));
}

export interface CallWindowParams {
  ch: string;
  codigo: string;
  base: string;
  type: 'audio' | 'video';
  role: 'caller' | 'callee' | 'meeting';
  title?: string;
  members?: readonly string[];
}

export function callWindowSpec(params: CallWindowParams): WindowSpec {
  const query = new URLSearchParams([
    ['call', '1'],
    ['ch', params.ch],
    ['codigo', params.codigo],
    ['base', params.base],
    ['type', params.type],
    ['role', params.role],
    ['title', params.title ?? ''],
    ['members', (params.members ?? []).join(',')],
  ]);
  return {
    label: sanitizeLabel(`call-${params.codigo}`),
    page: `index.html?${query.toString()}`,
    title: params.title || 'Chamada',
    width: 920,
    height: 660,
    minWidth: 480,
    minHeight: 440,
    center: true,
    browserTarget: `call-${params.codigo}`,
    logPrefix: '[call]',
  };
}

export function openCallWindow(params: CallWindowParams): Promise<void> {
  return openWindow(callWindowSpec(params));
}

export const FM_ACTION_SIZE = {
  refazer: { width: 780, height: 740, title: 'Refazer parcelas' },
  cobranca: { width: 480, height: 600, title: 'Criar cobrança' },
  atendimento: { width: 580, height: 720, title: 'Novo atendimento' },
  anotacao: { width: 500, height: 520, title: 'Anotação' },
  editar: { width: 540, height: 720, title: 'Editar parcela' },
  detalhes: { width: 600, height: 720, title: 'Detalhes da parcela' },
} as const;

export type FormandoAction = keyof typeof FM_ACTION_SIZE;

const FM_ACTION_MIN_SIZE = 360;

export interface FormandoActionTarget {
  id: string | number;
  parcelaId?: string | number;
  aid?: string | number;
  title?: string;
}

export function formandoActionWindowSpec(
  action: FormandoAction,
  target: FormandoActionTarget,
): WindowSpec {
  const size = FM_ACTION_SIZE[action];
  const title = target.title || size.title;
  const query = new URLSearchParams([
    ['fmaction', action],
    ['id', String(target.id)],
  ]);
  let label = `fmaction-${action}-${target.id}`;
  if (target.parcelaId !== undefined) {
    query.append('parcelaId', String(target.parcelaId));
    label += `-${target.parcelaId}`;
  }
  if (target.aid !== undefined) {
    query.append('aid', String(target.aid));
    label += `-a${target.aid}`;
  }
  query.append('title', title);
  return {
    label: sanitizeLabel(label),
    page: `index.html?${query.toString()}`,
    title,
    width: size.width,
    height: size.height,
    minWidth: FM_ACTION_MIN_SIZE,
    minHeight: FM_ACTION_MIN_SIZE,
    center: true,
    browserTarget: '_blank',
    logPrefix: '[fmaction]',
  };
}

export function openFormandoActionWindow(
  action: FormandoAction,
  target: FormandoActionTarget,
): Promise<void> {
  return openWindow(formandoActionWindowSpec(action, target));
}
