import { useState, type FormEvent } from 'react';
import type { User } from './records';
import { client } from './client';
import { completeSignIn, credentialsProblem, failureMessage, lastUsername } from './signInRules';

export interface PendingSecondFactor {
  tempToken: string;
  name: string;
  remember: boolean;
}

interface Props {
  onSignedIn: (user: User) => void;
  onSecondFactor: (pending: PendingSecondFactor) => void;
}

const LOGIN_FALLBACK = 'Falha no login. Tente novamente.';

export function CredentialsStage({ onSignedIn, onSecondFactor }: Props) {
  const [username, setUsername] = useState(lastUsername);
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [remember, setRemember] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  async function submit(event: FormEvent) {
    event.preventDefault();
    const problem = credentialsProblem(username, password);
    if (problem) {
      setError(problem);
      return;
    }
    const name = username.trim();
    setBusy(true);
    setError('');
    try {
      const result = await client.login(name, password);
      if (result.requires2fa) {
        setBusy(false);
        onSecondFactor({ tempToken: result.tempToken, name, remember });
        return;
      }
      await completeSignIn(name, result.token, remember);
      onSignedIn(result.user);
    } catch (failure) {
      setError(failureMessage(failure, LOGIN_FALLBACK));
      setBusy(false);
    }
  }

  return (
    <form className="signin-form" onSubmit={(event) => void submit(event)}>
      {error && (
        <div className="signin-error" role="alert">
          {error}
        </div>
      )}
      <label className="field">
        <span className="field-label">E-mail</span>
        <input
          type="email"
          name="username"
          autoComplete="username"
          autoFocus={username === ''}
          value={username}
          onChange={(event) => setUsername(event.target.value)}
        />
      </label>
      <label className="field">
        <span className="field-label">Senha</span>
        <span className="field-with-action">
          <input
            type={showPassword ? 'text' : 'password'}
            name="password"
            autoComplete="current-password"
            placeholder="••••••••"
            autoFocus={username !== ''}
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
          <button
            type="button"
            className="field-action"
            aria-label={showPassword ? 'Ocultar senha' : 'Mostrar senha'}
            title={showPassword ? 'Ocultar senha' : 'Mostrar senha'}
            aria-pressed={showPassword}
            onClick={() => setShowPassword((shown) => !shown)}
          >
            <svg viewBox="0 0 24 24" aria-hidden="true">
              <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
              <circle cx="12" cy="12" r="3" />
              {showPassword && <path d="M4 4l16 16" />}
            </svg>
          </button>
        </span>
      </label>
      <div className="signin-row">
        <label className="checkbox">
          <input
            type="checkbox"
            checked={remember}
            onChange={(event) => setRemember(event.target.checked)}
          />
          <span>Manter conectado</span>
        </label>
        <button type="button" className="link-button" disabled>
          Esqueci a senha
        </button>
      </div>
      <button type="submit" className="btn btn-primary signin-submit" disabled={busy}>
        {busy ? 'Entrando…' : 'Entrar'}
      </button>
      <div className="signin-separator">
        <span>ou</span>
      </div>
      <button type="button" className="btn signin-alternative" disabled>
        Entrar com código
      </button>
    </form>
  );
}
