import { MessageCircle } from 'lucide-react';
import { useStore } from '../../workspace/AppProvider';
import type { ModuleManifest } from '../../workspace/moduleManifest';
import { unreadBadges } from '../unreadBadges';
import ChatPanel from './ChatPanel';

function useChatBadge(): number {
  return unreadBadges(useStore().channels).chat;
}

/** Part of the first load: the window opens on it. */
export const chatModule: ModuleManifest = {
  id: 'chat',
  rail: { icon: MessageCircle, label: 'Conversas', order: 20, section: 'main' },
  home: true,
  panel: ChatPanel,
  palette: { title: 'Ir para Conversas' },
  useBadge: useChatBadge,
};
