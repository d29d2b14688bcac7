import { codeSentText } from './codeChannels';
import { expiryText, resendControl } from './codeCountdown';
import {
  BackButton,
  DigitsField,
  StageError,
  StageForm,
  StageHead,
  SubmitButton,
} from './signInParts';
import { groupLoginCode, LOGIN_CODE_LENGTH } from './signInRules';
import type { StageProps } from './stageProps';

export function CodeVerifyStage({ state, actions }: StageProps) {
  const resend = resendControl(state.resendAt, state.clock);
  return (
    <StageForm onSubmit={actions.submitCode}>
      <StageHead title="Digite o código">
        {codeSentText(state.channel, state.maskedTarget)}
      </StageHead>
      <StageError error={state.error} />
      <DigitsField
        label="Código de acesso"
        placeholder="000 000 000"
        value={groupLoginCode(state.code)}
        onChange={actions.editCode}
      />
      <div className="signin-row">
        <span className="signin-countdown" role="timer">
          {expiryText(state.expiresAt, state.clock)}
        </span>
        <button
          type="button"
          className="link-button"
          disabled={state.busy || resend.waiting}
          onClick={actions.resendCode}
        >
          {resend.label}
        </button>
      </div>
      <SubmitButton
        busy={state.busy}
        disabled={state.code.length < LOGIN_CODE_LENGTH}
        label="Entrar"
        busyLabel="Verificando…"
      />
      {state.options.length > 1 && (
        <button
          type="button"
          className="btn signin-alternative"
          onClick={actions.chooseOtherChannel}
        >
          Usar outro canal
        </button>
      )}
      <BackButton label="Voltar ao login" onClick={actions.backToCredentials} />
    </StageForm>
  );
}
