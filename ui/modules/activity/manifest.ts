import { Activity } from 'lucide-react';
import type { ModuleManifest } from '../../workspace/moduleManifest';
import { useActivityBadge } from './useActivityBadge';

export const activityModule: ModuleManifest = {
  id: 'activity',
  rail: { icon: Activity, label: 'Atividade', order: 10, section: 'main' },
  palette: { title: 'Ir para Início' },
  useBadge: useActivityBadge,
  settings: { label: 'Atividade', description: 'Menções, respostas, reações e avisos.', order: 10 },
};
