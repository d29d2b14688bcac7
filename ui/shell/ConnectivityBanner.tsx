import { useConnectivity } from './useConnectivity';

const TEXTS = {
  offline: 'Sem conexão. Suas conversas serão atualizadas ao reconectar.',
  reconnecting: 'Conexão restabelecida. Sincronizando…',
} as const;

export function ConnectivityBanner() {
  const state = useConnectivity();
  return (
    <div className={`connectivity-banner ${state}`} role="status" aria-live="polite">
      {state === 'online' ? null : TEXTS[state]}
    </div>
  );
}
