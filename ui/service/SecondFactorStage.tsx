import {
  BackButton,
  DigitsField,
  StageError,
  StageForm,
  StageHead,
  SubmitButton,
} from './signInParts';
import { SECOND_FACTOR_LENGTH } from './signInRules';
import type { StageProps } from './stageProps';

export function SecondFactorStage({ state, actions }: StageProps) {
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
      <BackButton label="Voltar" onClick={actions.backToCredentials} />
    </StageForm>
  );
}
