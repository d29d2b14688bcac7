import { Folder } from 'lucide-react';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const filesModule: ModuleManifest = {
  id: 'files',
  rail: { icon: Folder, label: 'Arquivos', order: 60, section: 'main' },
  palette: { title: 'Ir para Arquivos' },
  settings: { label: 'Arquivos', description: 'Arquivos compartilhados nas conversas.', order: 60 },
};
