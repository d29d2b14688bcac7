import { EmptyModule } from '../../workspace/EmptyModule';

export default function AgendaPanel() {
  return <EmptyModule name="Agenda" />;
}
