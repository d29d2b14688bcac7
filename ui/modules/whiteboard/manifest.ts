import { LayoutGrid } from 'lucide-react';
import { lazy } from 'react';
import type { ModuleManifest } from '../../workspace/moduleManifest';

export const whiteboardModule: ModuleManifest = {
  id: 'whiteboard',
  rail: { icon: LayoutGrid, label: 'Quadros', order: 90, section: 'main' },
  panel: lazy(() => import('./WhiteboardPanel')),
  settings: {
    label: 'Quadros',
    description: 'Quadros brancos individuais (whiteboard).',
    order: 80,
  },
};
