import { Camera } from 'lucide-react';
import { lazy } from 'react';
import { canOpenEstudio, permissionGate } from '../../workspace/access';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const estudioModule: ModuleManifest = {
  id: 'agenda_estudio',
  rail: { icon: Camera, label: 'Agenda Estúdio', order: 20, section: 'business' },
  gate: permissionGate(canOpenEstudio),
  panel: lazy(() => import('./EstudioAgendaPanel')),
  settings: { label: 'Agenda Estúdio', description: 'Agenda de sessões do estúdio.', order: 130 },
};
