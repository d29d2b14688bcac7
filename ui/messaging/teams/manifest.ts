import { UsersRound } from 'lucide-react';
import { useConversations } from '../../workspace/AppProvider';
import type { ModuleManifest } from '../../workspace/moduleManifest';
import { unreadBadges } from '../unreadBadges';
import TeamsPanel from './TeamsPanel';

function useTeamsBadge(): number {
  return unreadBadges(useConversations((state) => state.channels)).teams;
}

export const teamsModule: ModuleManifest = {
  id: 'teams',
  rail: { icon: UsersRound, label: 'Equipes', order: 30, section: 'main' },
  panel: TeamsPanel,
  palette: { title: 'Ir para Equipes' },
  useBadge: useTeamsBadge,
  settings: { label: 'Equipes', description: 'Canais e equipes da organização.', order: 20 },
};
