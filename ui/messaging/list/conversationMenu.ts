import type { Channel, Preferences } from '../../service/records';
import type { MenuItem } from '../../kit/ContextMenu';

export interface ConversationMenuActions {
  openWindow: () => void;
  setPinned: (pinned: boolean) => void;
  assign: (sectionId: string | null) => void;
  newSection: () => void;
  setMuted: (muted: boolean) => void;
  setNotifyAvailable: (userId: string, wanted: boolean) => void;
  hide: () => void;
  unhide: () => void;
}

/** The right-click menu of one conversation row. */
export function conversationMenu(
  channel: Channel,
  prefs: Preferences,
  otherId: string | undefined,
  act: ConversationMenuActions,
): MenuItem[] {
  const assigned = Object.hasOwn(prefs.assignments, channel.id)
    ? prefs.assignments[channel.id]
    : undefined;
  const unpin = () => {
    if (channel.pinned) act.setPinned(false);
  };
  const moveTo: MenuItem[] = [
    {
      label: 'Favoritos',
      checked: channel.pinned,
      onClick: () => {
        act.setPinned(!channel.pinned);
        if (!channel.pinned) act.assign(null);
      },
    },
    ...(prefs.sections.length > 0 ? [{ type: 'sep' } as const] : []),
    ...prefs.sections.map((section) => ({
      label: section.name,
      checked: assigned === section.id,
      onClick: () => {
        act.assign(assigned === section.id ? null : section.id);
        unpin();
      },
    })),
    { type: 'sep' },
    { label: 'Nova seção…', onClick: act.newSection },
    ...(assigned !== undefined || channel.pinned
      ? [
          {
            label: 'Remover da seção',
            onClick: () => {
              act.assign(null);
              unpin();
            },
          },
        ]
      : []),
  ];
  const hidden = prefs.hidden.includes(channel.id);
  return [
    { label: 'Abrir em uma nova janela', onClick: act.openWindow },
    { type: 'sep' },
    { label: 'Mover para', submenu: moveTo },
    {
      label: channel.muted ? 'Desativar mudo' : 'Ativar mudo',
      onClick: () => act.setMuted(!channel.muted),
    },
    ...(otherId
      ? [
          {
            label: 'Notificar quando disponível',
            checked: prefs.notifyAvailable.includes(otherId),
            onClick: () =>
              act.setNotifyAvailable(otherId, !prefs.notifyAvailable.includes(otherId)),
          },
        ]
      : []),
    { type: 'sep' },
    hidden ? { label: 'Reexibir', onClick: act.unhide } : { label: 'Ocultar', onClick: act.hide },
  ];
}
