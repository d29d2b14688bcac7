import { Check, CheckCheck, Clock } from 'lucide-react';

export type TickStatus = 'sending' | 'read' | 'sent';

export function StatusTick({ status }: { status?: TickStatus }) {
  if (!status) return null;
  const [Icon, title] =
    status === 'sending'
      ? [Clock, 'Enviando…']
      : status === 'read'
        ? [CheckCheck, 'Lida']
        : [Check, 'Enviada'];
  return (
    <span className={`msg-tick msg-tick-${status}`} title={title} role="img" aria-label={title}>
      <Icon size={13} aria-hidden="true" />
    </span>
  );
}
