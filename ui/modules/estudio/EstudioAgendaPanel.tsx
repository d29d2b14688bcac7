import { EmptyModule } from '../../workspace/EmptyModule';

export default function EstudioAgendaPanel() {
  return <EmptyModule name="Agenda Estúdio" />;
}
