import { Calendar } from 'lucide-react';
import { lazy } from 'react';
import { canOpenAgenda, permissionGate } from '../../workspace/access';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const agendaModule: ModuleManifest = {
  id: 'agenda',
  rail: { icon: Calendar, label: 'Agenda', order: 10, section: 'business' },
  gate: permissionGate(canOpenAgenda),
  panel: lazy(() => import('./AgendaPanel')),
  settings: { label: 'Agenda', description: 'Agenda de eventos da organização.', order: 120 },
};
