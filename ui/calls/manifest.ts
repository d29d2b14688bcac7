import { Phone } from 'lucide-react';
import type { ModuleManifest } from '../workspace/moduleManifest';

export const callsModule: ModuleManifest = {
  id: 'calls',
  rail: { icon: Phone, label: 'Chamadas', order: 40, section: 'main' },
  palette: { title: 'Ir para Chamadas' },
  settings: { label: 'Chamadas', description: 'Histórico e início de chamadas.', order: 40 },
};
