import { EmptyModule } from '../../workspace/EmptyModule';

export default function WhiteboardPanel() {
  return <EmptyModule name="Quadros" />;
}
