import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { EmptyModule } from '../EmptyModule';
import PeoplePanel from '../people/PeoplePanel';
import { GATED, NAV } from './modules';

/** Business modules load on first use, so the first load stays small. */
const LAZY: Partial<Record<string, LazyExoticComponent<ComponentType>>> = {
  support: lazy(() => import('../../modules/support/SupportPanel')),
  agenda: lazy(() => import('../../modules/agenda/AgendaPanel')),
  agenda_estudio: lazy(() => import('../../modules/estudio/EstudioAgendaPanel')),
  formandos: lazy(() => import('../../modules/formandos/FormandosPanel')),
  atendimento_formandos: lazy(() => import('../../modules/atendimento/AtendimentoPanel')),
  whiteboard: lazy(() => import('../../modules/whiteboard/WhiteboardPanel')),
  office: lazy(() => import('../../modules/office/OfficePanel')),
  admin: lazy(() => import('../../modules/admin/KorvelAdminPanel')),
};

function labelOf(module: string): string | undefined {
  const entry = NAV.find((candidate) => candidate.id === module);
  if (entry) return entry.label;
  return module in GATED ? GATED[module].label : undefined;
}

/** The workspace's own modules, part of the first load. */
const BUILT_IN: Partial<Record<string, ComponentType>> = {
  people: PeoplePanel,
};

/** The screen of the module shown; an unknown id shows nothing. */
export function ModuleView({ module }: { module: string }) {
  const BuiltIn = BUILT_IN[module];
  if (BuiltIn) return <BuiltIn />;
  const Lazy = LAZY[module];
  if (Lazy) {
    return (
      <Suspense fallback={<div className="module-loading">Carregando módulo...</div>}>
        <Lazy />
      </Suspense>
    );
  }
  const label = labelOf(module);
  return label ? <EmptyModule name={label} /> : null;
}
