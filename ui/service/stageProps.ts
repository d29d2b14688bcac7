import type { SignInState } from './signInMachine';
import type { SignInActions } from './useSignIn';

export interface StageProps {
  state: SignInState;
  actions: SignInActions;
}
