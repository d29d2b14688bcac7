import { TitleBar } from '../../desktop/TitleBar';

/** The graduate action forms arrive with the graduates module; the window already has its frame. */
export function FormandoActionWindow() {
  return <TitleBar />;
}
