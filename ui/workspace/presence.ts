import type { Presence } from '../service/records';

export const PRESENCE_LABELS: Record<Presence, string> = {
  available: 'Disponível',
  busy: 'Ocupado',
  dnd: 'Não perturbe',
  away: 'Ausente',
  offline: 'Offline',
};

export function presenceLabel(presence: string | undefined): string {
  return presence && presence in PRESENCE_LABELS
    ? PRESENCE_LABELS[presence as Presence]
    : 'Offline';
}
