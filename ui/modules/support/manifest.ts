import { Info } from 'lucide-react';
import { lazy } from 'react';
import { canOpenSupport, permissionGate } from '../../workspace/access';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const supportModule: ModuleManifest = {
  id: 'support',
  rail: { icon: Info, label: 'Suporte', order: 10, section: 'support' },
  gate: permissionGate(canOpenSupport),
  panel: lazy(() => import('./SupportPanel')),
  settings: { label: 'Suporte', description: 'Atendimento online e chamados.', order: 110 },
};
