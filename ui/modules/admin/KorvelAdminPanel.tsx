import { EmptyModule } from '../../workspace/EmptyModule';

export default function KorvelAdminPanel() {
  return <EmptyModule name="Administração" />;
}
