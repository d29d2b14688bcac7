import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import ChatPanel from '../../messaging/list/ChatPanel';
import TeamsPanel from '../../messaging/teams/TeamsPanel';
import { EmptyModule } from '../EmptyModule';
import PeoplePanel from '../people/PeoplePanel';
import { GATED, NAV } from './modules';

/** The communicator's own modules, part of the first load: the window opens on one of them. */
const EAGER: Partial<Record<string, ComponentType>> = {
  chat: ChatPanel,
  teams: TeamsPanel,
  people: PeoplePanel,
};

/** Business modules load on first use, so the first load stays small. */
const LAZY: Partial<Record<string, LazyExoticComponent<ComponentType>>> = {
  tasks: lazy(() => import('../../planning/tasks/TasksPanel')),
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

/** The screen of the module shown; an unknown id shows nothing. */
export function ModuleView({ module }: { module: string }) {
  const Eager = EAGER[module];
  if (Eager) return <Eager />;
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
