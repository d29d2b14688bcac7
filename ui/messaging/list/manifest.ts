import { MessageCircle } from 'lucide-react';
import { useConversations } from '../../workspace/AppProvider';
import type { ModuleManifest } from '../../workspace/moduleManifest';
import { unreadBadges } from '../unreadBadges';
import ChatPanel from './ChatPanel';

function useChatBadge(): number {
  return unreadBadges(useConversations((state) => state.channels)).chat;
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
