import { useState } from 'react';
import { failureMessage } from '../../service/signInRules';
import { deviceLabel } from './sessionDevice';
import { sessionEnds, useOpenSessions } from './useLoaded';

const LAST_USE = new Intl.DateTimeFormat('pt-BR', { dateStyle: 'short', timeStyle: 'short' });

/** The user's own sessions, each with the program it was opened from and its last use; others can be ended. */
export function OpenSessions() {
  const [round, setRound] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const sessions = useOpenSessions(round);

  const end = (action: () => Promise<void>) => {
    setBusy(true);
    setError('');
    action()
      .catch((failure: unknown) => {
        setError(failureMessage(failure, 'Não foi possível encerrar a sessão.'));
      })
      .finally(() => {
        setBusy(false);
        setRound((value) => value + 1);
      });
  };

  return (
    <section className="open-sessions" aria-label="Sessões abertas">
      <h3 className="field-label">Sessões abertas</h3>
      {error && (
        <div className="signin-error" role="alert">
          {error}
        </div>
      )}
      {sessions.status === 'loading' && <p className="field-hint">Carregando sessões…</p>}
      {sessions.status === 'failed' && (
        <p className="field-hint">Não foi possível carregar as sessões.</p>
      )}
      {sessions.status === 'ready' && (
        <>
          <ul>
            {sessions.value.map((session) => (
              <li key={session.id}>
                <span>
                  <strong>{deviceLabel(session.device)}</strong>
                  <span className="field-hint">
                    {session.current
                      ? 'Esta sessão'
                      : `Último uso: ${LAST_USE.format(session.lastUsedAt)}`}
                  </span>
                </span>
                {!session.current && (
                  <button
                    type="button"
                    className="btn"
                    disabled={busy}
                    aria-label={`Encerrar ${deviceLabel(session.device)}`}
                    onClick={() => end(() => sessionEnds.one(session.id))}
                  >
                    Encerrar
                  </button>
                )}
              </li>
            ))}
          </ul>
          {sessions.value.some((session) => !session.current) && (
            <button
              type="button"
              className="btn btn-danger"
              disabled={busy}
              onClick={() => end(() => sessionEnds.others())}
            >
              Encerrar todas as outras
            </button>
          )}
        </>
      )}
    </section>
  );
}
