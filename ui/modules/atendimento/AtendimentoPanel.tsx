import { EmptyModule } from '../../workspace/EmptyModule';

export default function AtendimentoPanel() {
  return <EmptyModule name="Atendimento Formandos" />;
}
