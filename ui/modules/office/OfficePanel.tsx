import { EmptyModule } from '../../workspace/EmptyModule';

export default function OfficePanel() {
  return <EmptyModule name="Documentos" />;
}
