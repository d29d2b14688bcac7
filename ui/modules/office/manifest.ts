import { FileText } from 'lucide-react';
import { lazy } from 'react';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const officeModule: ModuleManifest = {
  id: 'office',
  rail: { icon: FileText, label: 'Documentos', order: 100, section: 'main' },
  panel: lazy(() => import('./OfficePanel')),
  settings: { label: 'Office', description: 'Documentos e planilhas colaborativos.', order: 90 },
};
