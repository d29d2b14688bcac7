import { useCallback, useEffect, useRef, useState } from 'react';
import {
  CHECK_UPDATE_EVENT,
  checkForUpdate,
  downloadAndInstall,
  relaunchApp,
  type UpdateInfo,
  type UpdateProgress,
} from './updates';
import './UpdateBanner.css';

export const UPDATE_CHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;
const UPTODATE_SHOWN_MS = 4000;
const NOTES_PREVIEW_LENGTH = 90;

const SHOWN_PHASES: ReadonlySet<UpdateProgress['phase']> = new Set([
  'checking',
  'uptodate',
  'error',
  'downloading',
  'installing',
  'ready',
]);

interface Texts {
  title: string;
  detail?: string;
}

function texts(progress: UpdateProgress, info: UpdateInfo | null): Texts {
  const version = info?.version;
  const offered = `Atualização disponível ${version ? `· v${version}` : ''}`;
  switch (progress.phase) {
    case 'checking':
      return { title: 'Verificando atualizações…' };
    case 'uptodate':
      return { title: 'Você está na versão mais recente.' };
    case 'error':
      return { title: 'Falha ao atualizar', detail: 'Tente novamente mais tarde.' };
    case 'downloading': {
      const { downloaded, total } = progress;
      const percent = total ? `${Math.round((downloaded / total) * 100)}%` : '';
      return { title: offered, detail: `Baixando… ${percent}` };
    }
    case 'installing':
      return { title: offered, detail: 'Instalando…' };
    case 'ready':
      return { title: 'Atualização instalada', detail: 'Reinicie para concluir.' };
    default: {
      const notes = info?.notes?.slice(0, NOTES_PREVIEW_LENGTH);
      return { title: offered, detail: notes || 'Uma nova versão do Korvel está pronta.' };
    }
  }
}

function Icon({ ready }: { ready: boolean }) {
  return (
    <svg className="update-banner-icon" viewBox="0 0 16 16" aria-hidden="true">
      {ready ? (
        <path d="M3 8.5l3 3 7-7" />
      ) : (
        <path d="M8 1.5l1.6 4.9 4.9 1.6-4.9 1.6L8 14.5l-1.6-4.9L1.5 8l4.9-1.6z" />
      )}
    </svg>
  );
}

/** The main window's announcement of a new version, its download and the restart that completes it. */
export function UpdateBanner() {
  const [progress, setProgress] = useState<UpdateProgress>({ phase: 'idle' });
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const checking = useRef(false);
  const backToIdle = useRef<ReturnType<typeof setTimeout>>(undefined);

  const check = useCallback(async (askedByUser: boolean) => {
    if (checking.current) return;
    checking.current = true;
    clearTimeout(backToIdle.current);
    if (askedByUser) setProgress({ phase: 'checking' });
    try {
      const found = await checkForUpdate();
      if (found) {
        setInfo(found);
        setDismissed(false);
        setProgress({ phase: 'available', version: found.version, notes: found.notes });
      } else if (askedByUser) {
        setProgress({ phase: 'uptodate' });
        backToIdle.current = setTimeout(() => setProgress({ phase: 'idle' }), UPTODATE_SHOWN_MS);
      }
    } catch (error) {
      if (askedByUser) {
        setProgress({
          phase: 'error',
          message: error instanceof Error ? error.message : String(error),
        });
      }
    } finally {
      checking.current = false;
    }
  }, []);

  useEffect(() => {
    // The first check as soon as the banner is on screen, then one every six hours.
    const first = setTimeout(() => void check(false), 0);
    const periodic = setInterval(() => void check(false), UPDATE_CHECK_INTERVAL_MS);
    const onAsk = () => void check(true);
    window.addEventListener(CHECK_UPDATE_EVENT, onAsk);
    return () => {
      clearTimeout(first);
      clearInterval(periodic);
      clearTimeout(backToIdle.current);
      window.removeEventListener(CHECK_UPDATE_EVENT, onAsk);
    };
  }, [check]);

  const { phase } = progress;
  if (dismissed || !(info || SHOWN_PHASES.has(phase))) return null;

  const { title, detail } = texts(progress, info);
  const busy = phase === 'downloading' || phase === 'installing';
  const dismiss = () => {
    setDismissed(true);
    if (phase === 'uptodate' || phase === 'error') setProgress({ phase: 'idle' });
  };
  const install = () => {
    downloadAndInstall(setProgress).catch(() => undefined);
  };

  return (
    <div className="update-banner" role="status">
      <Icon ready={phase === 'ready'} />
      <div className="update-banner-text">
        <strong>{title}</strong>
        {detail !== undefined && <span>{detail}</span>}
      </div>
      {phase === 'error' && (
        <button type="button" className="btn" onClick={() => void check(true)}>
          Tentar novamente
        </button>
      )}
      {phase === 'available' && (
        <button type="button" className="btn" onClick={install}>
          Atualizar
        </button>
      )}
      {phase === 'ready' && (
        <button
          type="button"
          className="btn"
          onClick={() => void relaunchApp().catch(() => undefined)}
        >
          Reiniciar agora
        </button>
      )}
      {!busy && (
        <button
          type="button"
          className="update-banner-close"
          title="Dispensar"
          aria-label="Dispensar"
          onClick={dismiss}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <path d="M2 2l8 8M10 2l-8 8" />
          </svg>
        </button>
      )}
    </div>
  );
}
