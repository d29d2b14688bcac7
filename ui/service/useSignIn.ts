import { useEffect, useReducer } from 'react';
import type { User } from './records';
import {
  sendCodeOn,
  submitCodeIdentifier,
  submitCredentials,
  submitLoginCode,
  submitRecovery,
  submitSecondFactor,
  type FlowContext,
} from './signInFlows';
import {
  initialSignInState,
  signInReducer,
  type SignInState,
  type TextField,
} from './signInMachine';
import { lastUsername } from './signInRules';

export interface SignInActions {
  edit: (field: TextField, value: string) => void;
  editCode: (value: string) => void;
  editSecondFactor: (value: string) => void;
  editRecoveryCode: (value: string) => void;
  chooseRecoveryCode: () => void;
  chooseAppCode: () => void;
  setRemember: (value: boolean) => void;
  openCode: () => void;
  openForgot: () => void;
  backToCredentials: () => void;
  backToCodeId: () => void;
  chooseOtherChannel: () => void;
  submitCredentials: () => void;
  submitCodeIdentifier: () => void;
  chooseChannel: (type: string) => void;
  resendCode: () => void;
  submitCode: () => void;
  submitSecondFactor: () => void;
  submitRecovery: () => void;
}

const CLOCK_STEP_MS = 1000;

/** The sign-in screen's state and what its stages may do with it. */
export function useSignIn(onSignedIn: (user: User) => void): {
  state: SignInState;
  actions: SignInActions;
} {
  const [state, dispatch] = useReducer(signInReducer, undefined, () =>
    initialSignInState(lastUsername()),
  );

  const counting = state.stage === 'code-verify';
  useEffect(() => {
    if (!counting) return;
    const timer = window.setInterval(() => {
      dispatch({ type: 'tick', now: Date.now() });
    }, CLOCK_STEP_MS);
    return () => {
      window.clearInterval(timer);
    };
  }, [counting]);

  // What a flow reports belongs to the stage it started on; the reducer drops it once left.
  const context: FlowContext = {
    state,
    dispatch: (event) => {
      dispatch({ type: 'answer', round: state.round, event });
    },
    onSignedIn,
    now: Date.now,
  };
  const run = (flow: (context: FlowContext) => Promise<void>) => () => void flow(context);

  const actions: SignInActions = {
    edit: (field, value) => dispatch({ type: 'edit', field, value }),
    editCode: (value) => dispatch({ type: 'edit-code', value }),
    editSecondFactor: (value) => dispatch({ type: 'edit-second-factor', value }),
    editRecoveryCode: (value) => dispatch({ type: 'edit-recovery-code', value }),
    chooseRecoveryCode: () => dispatch({ type: 'choose-recovery-code' }),
    chooseAppCode: () => dispatch({ type: 'choose-app-code' }),
    setRemember: (value) => dispatch({ type: 'set-remember', value }),
    openCode: () => dispatch({ type: 'open-code' }),
    openForgot: () => dispatch({ type: 'open-forgot' }),
    backToCredentials: () => dispatch({ type: 'back-to-credentials' }),
    backToCodeId: () => dispatch({ type: 'back-to-code-id' }),
    chooseOtherChannel: () => dispatch({ type: 'choose-other-channel' }),
    submitCredentials: run(submitCredentials),
    submitCodeIdentifier: run(submitCodeIdentifier),
    chooseChannel: (type) => void sendCodeOn(context, type),
    resendCode: () => void sendCodeOn(context, state.channel),
    submitCode: run(submitLoginCode),
    submitSecondFactor: run(submitSecondFactor),
    submitRecovery: run(submitRecovery),
  };
  return { state, actions };
}
