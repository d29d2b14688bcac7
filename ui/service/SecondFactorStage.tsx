import {
  BackButton,
  DigitsField,
  StageError,
  StageForm,
  StageHead,
  SubmitButton,
} from './signInParts';
import { RECOVERY_CODE_MAX_LENGTH } from './signInMachine';
import { SECOND_FACTOR_LENGTH } from './signInRules';
import type { StageProps } from './stageProps';

/** One of the codes handed out when the factor was turned on, typed instead of the app's digits. */
function RecoveryCodeForm({ state, actions }: StageProps) {
  return (
    <StageForm onSubmit={actions.submitSecondFactor}>
      <StageHead title="Entrar com código de recuperação">
        Digite um dos códigos de recuperação que você guardou ao ativar a verificação em duas
        etapas. Cada código vale para uma única entrada.
      </StageHead>
      <StageError error={state.error} />
      <label className="field">
        <span className="field-label">Código de recuperação</span>
        <input
          className="code-input"
          autoFocus
          autoComplete="off"
          autoCapitalize="none"
          spellCheck={false}
          maxLength={RECOVERY_CODE_MAX_LENGTH}
          placeholder="xxxxx-xxxxx"
          value={state.recoveryCode}
          onChange={(event) => {
            actions.editRecoveryCode(event.target.value);
          }}
        />
      </label>
      <SubmitButton
        busy={state.busy}
        disabled={!state.recoveryCode.trim()}
        label="Verificar e entrar"
        busyLabel="Verificando…"
      />
      <p className="signin-foot">Perdeu o app e os códigos? Contate o administrador.</p>
      <BackButton label="Usar o código do app" onClick={actions.chooseAppCode} />
      <BackButton label="Voltar" onClick={actions.backToCredentials} />
    </StageForm>
  );
}

export function SecondFactorStage({ state, actions }: StageProps) {
  if (state.recoveryMode) return <RecoveryCodeForm state={state} actions={actions} />;
  return (
    <StageForm onSubmit={actions.submitSecondFactor}>
      <StageHead title="Verificação em duas etapas">
        Digite o código de 6 dígitos gerado pelo seu app autenticador (Google Authenticator, Authy,
        etc.).
      </StageHead>
      <StageError error={state.error} />
      <DigitsField
        label="Código de autenticação"
        placeholder="000000"
        value={state.secondFactor}
        onChange={actions.editSecondFactor}
      />
      <SubmitButton
        busy={state.busy}
        disabled={state.secondFactor.length < SECOND_FACTOR_LENGTH}
        label="Verificar e entrar"
        busyLabel="Verificando…"
      />
      <p className="signin-foot">Perdeu o acesso ao app? Contate o administrador.</p>
      <BackButton label="Usar um código de recuperação" onClick={actions.chooseRecoveryCode} />
      <BackButton label="Voltar" onClick={actions.backToCredentials} />
    </StageForm>
  );
}
