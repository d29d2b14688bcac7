import { useState, type FormEvent } from 'react';
import type { User } from './records';
import { client } from './client';
import type { PendingSecondFactor } from './CredentialsStage';
import { completeSignIn, failureMessage, onlyDigits } from './signInRules';

interface Props {
  pending: PendingSecondFactor;
  onSignedIn: (user: User) => void;
  onBack: () => void;
}

const CODE_LENGTH = 6;

export function SecondFactorStage({ pending, onSignedIn, onBack }: Props) {
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (code.length < CODE_LENGTH) {
      setError('Digite o código de 6 dígitos do seu app autenticador.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      const result = await client.verify2fa(pending.tempToken, code, pending.remember);
      await completeSignIn(pending.name, result.token, pending.remember);
      onSignedIn(result.user);
    } catch (failure) {
      setError(failureMessage(failure, 'Código inválido. Tente novamente.'));
      setBusy(false);
    }
  }

  return (
    <form className="signin-form" onSubmit={(event) => void submit(event)}>
      <div className="signin-stage-head">
        <h2>Verificação em duas etapas</h2>
        <p>
          Digite o código de 6 dígitos gerado pelo seu app autenticador (Google Authenticator,
          Authy, etc.).
        </p>
      </div>
      {error && (
        <div className="signin-error" role="alert">
          {error}
        </div>
      )}
      <label className="field">
        <span className="field-label">Código de autenticação</span>
        <input
          className="code-input"
          inputMode="numeric"
          autoComplete="one-time-code"
          autoFocus
          placeholder="000000"
          value={code}
          onChange={(event) => setCode(onlyDigits(event.target.value, CODE_LENGTH))}
        />
      </label>
      <button
        type="submit"
        className="btn btn-primary signin-submit"
        disabled={busy || code.length < CODE_LENGTH}
      >
        {busy ? 'Verificando…' : 'Verificar e entrar'}
      </button>
      <p className="signin-foot">Perdeu o acesso ao app? Contate o administrador.</p>
      <button type="button" className="link-button signin-back" onClick={onBack}>
        Voltar
      </button>
    </form>
  );
}
