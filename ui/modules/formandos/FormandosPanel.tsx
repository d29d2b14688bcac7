import { EmptyModule } from '../../workspace/EmptyModule';

export default function FormandosPanel() {
  return <EmptyModule name="Formandos" />;
}
