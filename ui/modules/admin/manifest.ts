import { Settings } from 'lucide-react';
import { lazy } from 'react';
import { canOpenCommunicatorAdmin } from '../../workspace/access';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const adminModule: ModuleManifest = {
  id: 'admin',
  rail: { icon: Settings, label: 'Administração', order: 10, section: 'end' },
  // By the e-mail address alone, whatever the roles.
  gate: (user) => canOpenCommunicatorAdmin(user.email),
  panel: lazy(() => import('./KorvelAdminPanel')),
  settings: {
    label: 'Administração',
    description: 'Políticas, moderação, auditoria e métricas.',
    order: 100,
  },
};
