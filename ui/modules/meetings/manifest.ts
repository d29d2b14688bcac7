import { Calendar } from 'lucide-react';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const meetingsModule: ModuleManifest = {
  id: 'meetings',
  rail: { icon: Calendar, label: 'Calendário', order: 50, section: 'main' },
  palette: { title: 'Ir para Agenda' },
  settings: { label: 'Calendário', description: 'Reuniões e compromissos.', order: 50 },
};
