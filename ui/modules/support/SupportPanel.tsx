import { EmptyModule } from '../../workspace/EmptyModule';

export default function SupportPanel() {
  return <EmptyModule name="Suporte" />;
}
