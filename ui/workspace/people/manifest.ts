import { Users } from 'lucide-react';
import type { ModuleManifest } from '../moduleManifest';
import PeoplePanel from './PeoplePanel';

export const peopleModule: ModuleManifest = {
  id: 'people',
  rail: { icon: Users, label: 'Pessoas', order: 70, section: 'main' },
  panel: PeoplePanel,
  palette: { title: 'Ir para Pessoas' },
  settings: { label: 'Pessoas', description: 'Diretório de pessoas da organização.', order: 70 },
};
