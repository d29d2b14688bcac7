import { useState } from 'react';
import { accountSecurity } from './accountSecurity';
import '../../service/fields.css';
import { PasswordField } from '../../service/PasswordField';
import { failureMessage, onlyDigits, SECOND_FACTOR_LENGTH } from '../../service/signInRules';
import { Dialog } from '../../kit/Dialog';
import { useBriefFlag } from './useBriefFlag';

interface Props {
  enabled: boolean;
  onChanged: (enabled: boolean) => void;
  onClose: () => void;
}

type Stage = 'intro' | 'setup' | 'disable' | 'done';

const COPIED_MS = 1800;

/** Only an inline image or one served over TLS; anything else is not drawn. */
export function safeQrSource(address: string): string | undefined {
  return /^(data:image\/|https:\/\/)/i.test(address.trim()) ? address.trim() : undefined;
}

/** The recovery codes, shown once right after the factor is turned on: only their hashes stay on the service. */
function RecoveryCodes({ codes }: { codes: string[] }) {
  const copied = useBriefFlag(COPIED_MS);
  const [error, setError] = useState('');
  const copy = () => {
    setError('');
    navigator.clipboard.writeText(codes.join('\n')).then(copied.raise, () => {
      setError('Não foi possível copiar. Selecione os códigos manualmente.');
    });
  };
  return (
    <section className="recovery-codes" aria-labelledby="recovery-codes-title">
      <h3 id="recovery-codes-title">Códigos de recuperação</h3>
      <p className="recovery-codes-warning" role="note">
        Guarde estes códigos em local seguro agora: eles não serão mostrados de novo. Cada código
        permite entrar uma única vez sem o app autenticador.
      </p>
      <ul aria-label="Códigos de recuperação">
        {codes.map((code) => (
          <li key={code}>
            <code>{code}</code>
          </li>
        ))}
      </ul>
      <Failure error={error} />
      <button type="button" className="btn" onClick={copy}>
        {copied.raised ? 'Códigos copiados' : 'Copiar códigos'}
      </button>
    </section>
  );
}

function Failure({ error }: { error: string }) {
  return error ? (
    <div className="signin-error" role="alert">
      {error}
    </div>
  ) : null;
}

/** Turns the second sign-in factor on (secret, QR code, confirming code) or off (password). */
export function TwoFactorModal({ enabled: enabledAtStart, onChanged, onClose }: Props) {
  const [enabled, setEnabled] = useState(enabledAtStart);
  const [stage, setStage] = useState<Stage>('intro');
  const [secret, setSecret] = useState('');
  const [qrCode, setQrCode] = useState('');
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [message, setMessage] = useState('');
  const [recoveryCodes, setRecoveryCodes] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const copied = useBriefFlag(COPIED_MS);

  const go = (next: Stage) => {
    setStage(next);
    setError('');
  };

  const run = (fallback: string, step: () => Promise<void>) => {
    setBusy(true);
    setError('');
    step()
      .catch((failure: unknown) => {
        setError(failureMessage(failure, fallback));
      })
      .finally(() => {
        setBusy(false);
      });
  };

  const finish = (nowEnabled: boolean, answer: string, codes: string[] = []) => {
    setEnabled(nowEnabled);
    setRecoveryCodes(codes);
    // The key has done its job once the factor is on; it is not kept on screen.
    setSecret('');
    setQrCode('');
    setMessage(answer);
    go('done');
    onChanged(nowEnabled);
  };

  const startSetup = () => {
    if (!password.trim()) {
      setError('Informe a senha da conta.');
      return;
    }
    run('Não foi possível iniciar a ativação.', async () => {
      const answer = await accountSecurity.startTwoFactor(password);
      setPassword('');
      setSecret(answer.secret);
      setQrCode(answer.qrCode);
      setCode('');
      go('setup');
    });
  };

  const confirmSetup = () => {
    if (code.length < SECOND_FACTOR_LENGTH) {
      setError('Digite o código de 6 dígitos do app autenticador.');
      return;
    }
    run('Código inválido.', async () => {
      const answer = await accountSecurity.enableTwoFactor(code);
      finish(true, answer.message, answer.recoveryCodes);
    });
  };

  const confirmDisable = () => {
    if (!password.trim()) {
      setError('Informe a senha da conta.');
      return;
    }
    run('Não foi possível desativar.', async () => {
      finish(false, (await accountSecurity.disableTwoFactor(password)).message);
    });
  };

  const copySecret = () => {
    navigator.clipboard.writeText(secret).then(copied.raise, () => {
      setError('Não foi possível copiar. Selecione o código manualmente.');
    });
  };

  const qr = safeQrSource(qrCode);

  return (
    <Dialog title="Verificação em duas etapas" onClose={onClose} className="twofactor-dialog">
      {stage === 'intro' && (
        <div className="twofactor-body">
          <p className="twofactor-state">
            <strong>{enabled ? 'Ativa nesta conta' : 'Desativada'}</strong>
            <span>
              {enabled
                ? 'Todo login pede um código de 6 dígitos do seu app autenticador, além da senha.'
                : 'Hoje sua conta entra só com a senha (ou com o código de acesso enviado por e-mail, SMS ou WhatsApp).'}
            </span>
          </p>
          <p className="field-hint">
            Use Google Authenticator, Authy, 1Password ou o Lumora Authenticator. O mesmo segundo
            fator vale para o painel administrativo e para os demais sistemas da plataforma.
          </p>
          <Failure error={error} />
          {!enabled && (
            <PasswordField
              label="Senha da conta"
              name="current-password"
              autoComplete="current-password"
              value={password}
              onChange={setPassword}
            />
          )}
          <div className="dialog-actions">
            {enabled ? (
              <button
                type="button"
                className="btn btn-danger"
                autoFocus
                onClick={() => go('disable')}
              >
                Desativar verificação em duas etapas
              </button>
            ) : (
              <button
                type="button"
                className="btn btn-primary"
                disabled={busy || !password.trim()}
                onClick={startSetup}
              >
                {busy ? 'Gerando segredo…' : 'Ativar agora'}
              </button>
            )}
          </div>
        </div>
      )}

      {stage === 'setup' && (
        <form
          className="twofactor-body"
          onSubmit={(event) => {
            event.preventDefault();
            confirmSetup();
          }}
        >
          <ol className="twofactor-steps">
            <li>Abra seu app autenticador e escolha adicionar uma conta.</li>
            <li>Aponte a câmera para o QR Code abaixo (ou digite a chave).</li>
            <li>Confirme com o código de 6 dígitos que o app mostrar.</li>
          </ol>
          {qr && <img className="twofactor-qr" src={qr} alt="QR Code do segundo fator" />}
          <div className="twofactor-secret">
            <span className="field-label">Chave manual</span>
            <code>{secret}</code>
            <button type="button" className="btn" onClick={copySecret}>
              {copied.raised ? 'Copiada' : 'Copiar'}
            </button>
          </div>
          <p className="field-hint">
            Use a chave quando não puder ler o QR Code. Guarde-a em local seguro até concluir a
            ativação.
          </p>
          <Failure error={error} />
          <label className="field">
            <span className="field-label">Código do app</span>
            <input
              className="code-input"
              autoFocus
              inputMode="numeric"
              autoComplete="one-time-code"
              placeholder="000000"
              value={code}
              onChange={(event) => {
                setCode(onlyDigits(event.target.value, SECOND_FACTOR_LENGTH));
              }}
            />
          </label>
          <div className="dialog-actions">
            <button type="button" className="btn" onClick={() => go('intro')}>
              Voltar
            </button>
            <button
              type="submit"
              className="btn btn-primary"
              disabled={busy || code.length < SECOND_FACTOR_LENGTH}
            >
              {busy ? 'Verificando…' : 'Ativar'}
            </button>
          </div>
        </form>
      )}

      {stage === 'disable' && (
        <form
          className="twofactor-body"
          onSubmit={(event) => {
            event.preventDefault();
            confirmDisable();
          }}
        >
          <p>
            Sem o segundo fator sua conta volta a entrar só com a senha. Confirme com a senha da
            conta para desativar.
          </p>
          <Failure error={error} />
          <PasswordField
            label="Senha da conta"
            name="current-password"
            autoComplete="current-password"
            autoFocus
            value={password}
            onChange={setPassword}
          />
          <div className="dialog-actions">
            <button type="button" className="btn" onClick={() => go('intro')}>
              Cancelar
            </button>
            <button type="submit" className="btn btn-danger" disabled={busy || !password.trim()}>
              {busy ? 'Desativando…' : 'Desativar'}
            </button>
          </div>
        </form>
      )}

      {stage === 'done' && (
        <div className="twofactor-body" role="status">
          <p>
            <strong>{message}</strong>
          </p>
          <p>
            {enabled
              ? 'Guarde o acesso ao app autenticador: sem ele você precisará do administrador para entrar.'
              : 'Você pode ativar de novo quando quiser.'}
          </p>
          {enabled && recoveryCodes.length > 0 && <RecoveryCodes codes={recoveryCodes} />}
          <div className="dialog-actions">
            <button type="button" className="btn btn-primary" autoFocus onClick={onClose}>
              Concluir
            </button>
          </div>
        </div>
      )}
    </Dialog>
  );
}
