import type { CodeChannel, LoginResult } from './facade/account';
import { client } from './client';
import type { User } from './records';
import type { SignInEvent, SignInState } from './signInMachine';
import { signInName } from './signInMachine';
import {
  completeSignIn,
  credentialsProblem,
  failureMessage,
  LOGIN_CODE_LENGTH,
  SECOND_FACTOR_LENGTH,
} from './signInRules';

/** What a flow needs from the screen: the state as it is now, a way to change it, the clock. */
export interface FlowContext {
  state: SignInState;
  dispatch: (event: SignInEvent) => void;
  onSignedIn: (user: User) => void;
  now: () => number;
}

async function finish(
  context: FlowContext,
  result: LoginResult,
  cameFromCode: boolean,
): Promise<void> {
  const { state, dispatch, onSignedIn } = context;
  if (result.requires2fa) {
    dispatch({ type: 'needs-second-factor', tempToken: result.tempToken, cameFromCode });
    return;
  }
  await completeSignIn(signInName(state), result.token, state.remember);
  onSignedIn(result.user);
}

/** Runs one service step under the busy flag; a failure shows its own text or the fallback. */
async function attempt(
  context: FlowContext,
  fallback: string,
  step: () => Promise<void>,
): Promise<void> {
  context.dispatch({ type: 'working' });
  try {
    await step();
  } catch (failure) {
    context.dispatch({ type: 'failed', error: failureMessage(failure, fallback) });
  }
}

export async function submitCredentials(context: FlowContext): Promise<void> {
  const { state, dispatch } = context;
  const problem = credentialsProblem(state.username, state.password);
  if (problem) {
    dispatch({ type: 'failed', error: problem });
    return;
  }
  await attempt(context, 'Falha no login. Tente novamente.', async () => {
    await finish(context, await client.login(state.username.trim(), state.password), false);
  });
}

async function requestOnChannel(
  context: FlowContext,
  email: string,
  channel: string,
): Promise<void> {
  const answer = await client.requestLoginCode(email, channel as CodeChannel);
  const masked = answer.needsChannelSelection
    ? (answer.options.find((option) => option.type === channel)?.masked ?? '')
    : answer.maskedTarget;
  context.dispatch({ type: 'code-sent', email: answer.email, channel, masked, now: context.now() });
}

/** An option button, "Reenviar código", or the only option offered. */
export async function sendCodeOn(context: FlowContext, channel: string): Promise<void> {
  await attempt(context, 'Falha ao enviar o código.', () =>
    requestOnChannel(context, context.state.codeEmail.trim(), channel),
  );
}

export async function submitCodeIdentifier(context: FlowContext): Promise<void> {
  const { state, dispatch } = context;
  const email = state.codeEmail.trim();
  if (!email) {
    dispatch({ type: 'failed', error: 'Informe o e-mail da sua conta.' });
    return;
  }
  dispatch({ type: 'working' });
  let answer;
  try {
    answer = await client.requestLoginCode(email);
  } catch (failure) {
    dispatch({ type: 'failed', error: failureMessage(failure, 'Não foi possível continuar.') });
    return;
  }
  if (!answer.needsChannelSelection) {
    const { channel, maskedTarget } = answer;
    dispatch({
      type: 'code-sent',
      email: answer.email,
      channel,
      masked: maskedTarget,
      now: context.now(),
    });
    return;
  }
  if (answer.options.length === 1) {
    const only = answer.options[0].type;
    await attempt(context, 'Falha ao enviar o código.', () =>
      requestOnChannel(context, answer.email.trim(), only),
    );
    return;
  }
  dispatch({ type: 'channels-offered', email: answer.email, options: answer.options });
}

export async function submitLoginCode(context: FlowContext): Promise<void> {
  const { state, dispatch } = context;
  if (state.code.length < LOGIN_CODE_LENGTH) {
    dispatch({ type: 'failed', error: 'Digite os 9 dígitos do código recebido.' });
    return;
  }
  await attempt(context, 'Código inválido. Tente novamente.', async () => {
    const result = await client.verifyLoginCode(state.codeEmail.trim(), state.code, state.remember);
    await finish(context, result, true);
  });
}

async function submitRecoveryCode(context: FlowContext): Promise<void> {
  const { state, dispatch } = context;
  const code = state.recoveryCode.trim();
  if (!code) {
    dispatch({ type: 'failed', error: 'Digite um dos seus códigos de recuperação.' });
    return;
  }
  await attempt(context, 'Código inválido. Tente novamente.', async () => {
    const result = await client.verifyRecoveryCode(state.tempToken, code, state.remember);
    await finish(context, result, state.cameFromCode);
  });
}

export async function submitSecondFactor(context: FlowContext): Promise<void> {
  const { state, dispatch } = context;
  if (state.recoveryMode) {
    await submitRecoveryCode(context);
    return;
  }
  if (state.secondFactor.length < SECOND_FACTOR_LENGTH) {
    dispatch({
      type: 'failed',
      error: 'Digite o código de 6 dígitos do seu app autenticador.',
    });
    return;
  }
  await attempt(context, 'Código inválido. Tente novamente.', async () => {
    const result = await client.verify2fa(state.tempToken, state.secondFactor, state.remember);
    await finish(context, result, state.cameFromCode);
  });
}

export async function submitRecovery(context: FlowContext): Promise<void> {
  const { state, dispatch } = context;
  const email = state.recoveryEmail.trim();
  if (!email) {
    dispatch({ type: 'failed', error: 'Informe o e-mail da sua conta.' });
    return;
  }
  await attempt(context, 'Não foi possível enviar o e-mail.', async () => {
    const { message } = await client.forgotPassword(email);
    dispatch({ type: 'recovery-sent', message });
  });
}
