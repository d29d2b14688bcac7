import { Building2 } from 'lucide-react';
import { lazy } from 'react';
import { canOpenAtendimentoFormandos, permissionGate } from '../../workspace/access';
import type { ModuleManifest } from '../../workspace/moduleManifest';
import { QUEUE_EVENTS, useQueueBadge } from './useQueueBadge';

export const atendimentoModule: ModuleManifest = {
  id: 'atendimento_formandos',
  // Right after the conversations: the queue is answered as they are.
  rail: { icon: Building2, label: 'Atendimento Formandos', order: 25, section: 'main' },
  gate: permissionGate(canOpenAtendimentoFormandos),
  panel: lazy(() => import('./AtendimentoPanel')),
  useBadge: useQueueBadge,
  events: QUEUE_EVENTS,
  settings: {
    label: 'Atendimento Formandos',
    description: 'Mensagens que os formandos mandam para os setores da empresa.',
    order: 150,
  },
};
