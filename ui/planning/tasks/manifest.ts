import { Briefcase } from 'lucide-react';
import { lazy } from 'react';
import type { ModuleManifest } from '../../workspace/moduleManifest';
import { taskEntries } from './taskBoard';

export const tasksModule: ModuleManifest = {
  id: 'tasks',
  rail: { icon: Briefcase, label: 'Trabalho', order: 80, section: 'main' },
  panel: lazy(() => import('./TasksPanel')),
  paletteSource: { group: 'Tarefas', load: taskEntries },
  events: ['korvel:task', 'korvel:task-delete'],
  settings: { label: 'Trabalho', description: 'Tarefas, mensagens salvas e agendadas.', order: 30 },
};
