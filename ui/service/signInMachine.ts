import { CODE_LIFETIME_MS, RESEND_DELAY_MS } from './codeCountdown';
import { LOGIN_CODE_LENGTH, onlyDigits, SECOND_FACTOR_LENGTH } from './signInRules';

export type SignInStage =
  'credentials' | 'code-id' | 'code-channel' | 'code-verify' | '2fa' | 'forgot';

export interface CodeOption {
  type: string;
  masked: string;
}

export interface SignInState {
  stage: SignInStage;
  username: string;
  password: string;
  remember: boolean;
  codeEmail: string;
  channel: string;
  maskedTarget: string;
  options: CodeOption[];
  /** Digits only; the field groups them for display. */
  code: string;
  tempToken: string;
  secondFactor: string;
  /** In stage "2fa": a recovery code is typed instead of the app's 6 digits. */
  recoveryMode: boolean;
  recoveryCode: string;
  cameFromCode: boolean;
  recoveryEmail: string;
  /** The service's confirmation; while set, the recovery stage shows it instead of its form. */
  recoveryAnswer: string;
  expiresAt: number;
  resendAt: number;
  clock: number;
  busy: boolean;
  error: string;
  /** Counts the user's moves between stages; an answer to a stage already left is dropped. */
  round: number;
}

export type TextField = 'username' | 'password' | 'codeEmail' | 'recoveryEmail';

export type SignInEvent =
  | { type: 'edit'; field: TextField; value: string }
  | { type: 'edit-code'; value: string }
  | { type: 'edit-second-factor'; value: string }
  | { type: 'edit-recovery-code'; value: string }
  | { type: 'choose-recovery-code' }
  | { type: 'choose-app-code' }
  | { type: 'set-remember'; value: boolean }
  | { type: 'open-code' }
  | { type: 'open-forgot' }
  | { type: 'back-to-credentials' }
  | { type: 'back-to-code-id' }
  | { type: 'choose-other-channel' }
  | { type: 'working' }
  | { type: 'failed'; error: string }
  | { type: 'needs-second-factor'; tempToken: string; cameFromCode: boolean }
  | { type: 'channels-offered'; email: string; options: CodeOption[] }
  | { type: 'code-sent'; email: string; channel: string; masked: string; now: number }
  | { type: 'recovery-sent'; message: string }
  | { type: 'tick'; now: number }
  | { type: 'answer'; round: number; event: SignInEvent };

/** The events a user's move causes; all others come back from the service or the clock. */
const MOVES = new Set<SignInEvent['type']>([
  'open-code',
  'open-forgot',
  'back-to-credentials',
  'back-to-code-id',
  'choose-other-channel',
  'choose-recovery-code',
  'choose-app-code',
]);

/** Longer than any recovery code the service hands out, with room for spaces. */
export const RECOVERY_CODE_MAX_LENGTH = 32;

export function initialSignInState(lastUsername: string): SignInState {
  return {
    stage: 'credentials',
    username: lastUsername,
    password: '',
    remember: true,
    codeEmail: lastUsername,
    channel: 'email',
    maskedTarget: '',
    options: [],
    code: '',
    tempToken: '',
    secondFactor: '',
    recoveryMode: false,
    recoveryCode: '',
    cameFromCode: false,
    recoveryEmail: '',
    recoveryAnswer: '',
    expiresAt: 0,
    resendAt: 0,
    clock: 0,
    busy: false,
    error: '',
    round: 0,
  };
}

/** Every stage change drops the previous stage's error and busy state. */
function toStage(state: SignInState, stage: SignInStage): SignInState {
  return { ...state, stage, busy: false, error: '' };
}

function backToCredentials(state: SignInState): SignInState {
  return {
    ...toStage(state, 'credentials'),
    secondFactor: '',
    recoveryMode: false,
    recoveryCode: '',
    tempToken: '',
    recoveryAnswer: '',
    cameFromCode: false,
    code: '',
    options: [],
  };
}

export function signInReducer(state: SignInState, event: SignInEvent): SignInState {
  const next = applyEvent(state, event);
  return MOVES.has(event.type) && next !== state ? { ...next, round: state.round + 1 } : next;
}

function applyEvent(state: SignInState, event: SignInEvent): SignInState {
  switch (event.type) {
    case 'answer':
      return event.round === state.round ? signInReducer(state, event.event) : state;
    case 'edit':
      return { ...state, [event.field]: event.value };
    case 'edit-code':
      return { ...state, code: onlyDigits(event.value, LOGIN_CODE_LENGTH) };
    case 'edit-second-factor':
      return { ...state, secondFactor: onlyDigits(event.value, SECOND_FACTOR_LENGTH) };
    case 'edit-recovery-code':
      return { ...state, recoveryCode: event.value.slice(0, RECOVERY_CODE_MAX_LENGTH) };
    case 'choose-recovery-code':
      return state.stage === '2fa' ? { ...toStage(state, '2fa'), recoveryMode: true } : state;
    case 'choose-app-code':
      return state.stage === '2fa'
        ? { ...toStage(state, '2fa'), recoveryMode: false, recoveryCode: '' }
        : state;
    case 'set-remember':
      return { ...state, remember: event.value };
    case 'open-code':
      return {
        ...toStage(state, 'code-id'),
        codeEmail: state.username.trim() || state.codeEmail,
        options: [],
        code: '',
      };
    case 'open-forgot':
      return {
        ...toStage(state, 'forgot'),
        recoveryEmail: state.username.trim(),
        recoveryAnswer: '',
      };
    case 'back-to-credentials':
      return backToCredentials(state);
    case 'back-to-code-id':
      return toStage(state, 'code-id');
    case 'choose-other-channel':
      return state.options.length > 1 ? toStage(state, 'code-channel') : state;
    case 'working':
      return { ...state, busy: true, error: '' };
    case 'failed':
      return { ...state, busy: false, error: event.error };
    case 'needs-second-factor':
      return {
        ...toStage(state, '2fa'),
        tempToken: event.tempToken,
        secondFactor: '',
        recoveryMode: false,
        recoveryCode: '',
        cameFromCode: event.cameFromCode,
      };
    case 'channels-offered':
      return { ...toStage(state, 'code-channel'), codeEmail: event.email, options: event.options };
    case 'code-sent':
      return {
        ...toStage(state, 'code-verify'),
        codeEmail: event.email,
        channel: event.channel,
        maskedTarget: event.masked,
        code: '',
        clock: event.now,
        expiresAt: event.now + CODE_LIFETIME_MS,
        resendAt: event.now + RESEND_DELAY_MS,
      };
    case 'recovery-sent':
      return { ...state, busy: false, error: '', recoveryAnswer: event.message };
    case 'tick':
      return { ...state, clock: event.now };
  }
}

/** The name kept as "last user name" once the sign-in completes. */
export function signInName(state: SignInState): string {
  const viaCode = state.stage === 'code-verify' || (state.stage === '2fa' && state.cameFromCode);
  return (viaCode ? state.codeEmail : state.username).trim();
}
