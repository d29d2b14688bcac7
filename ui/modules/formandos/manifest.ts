import { Users } from 'lucide-react';
import { lazy } from 'react';
import { canOpenFormandos, permissionGate } from '../../workspace/access';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const formandosModule: ModuleManifest = {
  id: 'formandos',
  rail: { icon: Users, label: 'Formandos', order: 30, section: 'business' },
  gate: permissionGate(canOpenFormandos),
  panel: lazy(() => import('./FormandosPanel')),
  settings: {
    label: 'Formandos',
    description: 'Gestão de formandos (cadastro, financeiro e mais).',
    order: 140,
  },
};
