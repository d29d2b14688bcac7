import { describe, expect, it } from 'vitest';
import {
  initialSignInState,
  signInName,
  signInReducer,
  type SignInEvent,
  type SignInState,
} from './signInMachine';
import { groupLoginCode } from './signInRules';

const NOW = 1_700_000_000_000;

function run(events: SignInEvent[], from = initialSignInState('')): SignInState {
  return events.reduce(signInReducer, from);
}

const SEVERAL = [
  { type: 'email', masked: 'b***@demo.korvel.test' },
  { type: 'sms', masked: '(**) *****-1234' },
];

describe('input shaping', () => {
  it.each([
    ['123456789', '123456789', '123 456 789'],
    ['12-34', '1234', '123 4'],
    ['123', '123', '123'],
    ['123 456', '123456', '123 456'],
    ['1234567890123', '123456789', '123 456 789'],
    ['abc', '', ''],
  ])('the login code field given "%s" keeps "%s", shown "%s"', (typed, kept, shown) => {
    const state = run([{ type: 'edit-code', value: typed }]);
    expect(state.code).toBe(kept);
    expect(groupLoginCode(state.code)).toBe(shown);
  });

  it.each([
    ['12a34 5', '12345'],
    ['1234567', '123456'],
    ['x', ''],
  ])('the second-factor field given "%s" keeps "%s"', (typed, kept) => {
    expect(run([{ type: 'edit-second-factor', value: typed }]).secondFactor).toBe(kept);
  });

  it('re-shapes a grouped code typed over, so editing the shown text keeps only digits', () => {
    const state = run([{ type: 'edit-code', value: '123 456 78' }]);
    expect(run([{ type: 'edit-code', value: `${groupLoginCode(state.code)}9` }], state).code).toBe(
      '123456789',
    );
  });
});

describe('stage transitions', () => {
  const credentials = run([
    { type: 'edit', field: 'username', value: '  ana@demo.korvel.test ' },
    { type: 'edit', field: 'password', value: 'pw' },
  ]);
  const codeSent: SignInEvent = {
    type: 'code-sent',
    email: 'ana@demo.korvel.test',
    channel: 'sms',
    masked: '(**) *****-1234',
    now: NOW,
  };

  it.each<[string, SignInEvent[], Partial<SignInState>]>([
    [
      '"Entrar com código" takes the trimmed e-mail',
      [{ type: 'open-code' }],
      { stage: 'code-id', codeEmail: 'ana@demo.korvel.test', options: [] },
    ],
    [
      '"Esqueci a senha" takes the trimmed e-mail',
      [{ type: 'open-forgot' }],
      { stage: 'forgot', recoveryEmail: 'ana@demo.korvel.test', recoveryAnswer: '' },
    ],
    [
      'a second factor from the password form',
      [{ type: 'working' }, { type: 'needs-second-factor', tempToken: 't', cameFromCode: false }],
      { stage: '2fa', tempToken: 't', cameFromCode: false, busy: false },
    ],
    [
      'several channels offered',
      [{ type: 'open-code' }, { type: 'channels-offered', email: 'ana@x.com', options: SEVERAL }],
      { stage: 'code-channel', codeEmail: 'ana@x.com', options: SEVERAL },
    ],
    [
      'a code sent starts both countdowns',
      [{ type: 'open-code' }, { type: 'edit-code', value: '111' }, codeSent],
      {
        stage: 'code-verify',
        channel: 'sms',
        maskedTarget: '(**) *****-1234',
        code: '',
        clock: NOW,
        expiresAt: NOW + 600_000,
        resendAt: NOW + 60_000,
      },
    ],
    [
      '"Voltar" in the channel choice returns to the e-mail only',
      [
        { type: 'open-code' },
        { type: 'channels-offered', email: 'ana@x.com', options: SEVERAL },
        { type: 'back-to-code-id' },
      ],
      { stage: 'code-id', codeEmail: 'ana@x.com', options: SEVERAL },
    ],
    [
      '"Usar outro canal" with several options',
      [
        { type: 'open-code' },
        { type: 'channels-offered', email: 'ana@x.com', options: SEVERAL },
        codeSent,
        { type: 'choose-other-channel' },
      ],
      { stage: 'code-channel' },
    ],
    [
      '"Usar outro canal" with a single known option does nothing',
      [{ type: 'open-code' }, codeSent, { type: 'choose-other-channel' }],
      { stage: 'code-verify' },
    ],
    [
      'a recovery answer keeps the stage and shows the message',
      [{ type: 'open-forgot' }, { type: 'working' }, { type: 'recovery-sent', message: 'Ok.' }],
      { stage: 'forgot', recoveryAnswer: 'Ok.', busy: false },
    ],
  ])('%s', (_case, events, expected) => {
    expect(run(events, credentials)).toMatchObject(expected);
  });

  it('an empty e-mail keeps the previous code e-mail when opening the code form', () => {
    const state = run([
      { type: 'open-code' },
      { type: 'edit', field: 'codeEmail', value: 'outro@x.com' },
      { type: 'back-to-credentials' },
      { type: 'edit', field: 'username', value: '   ' },
      { type: 'open-code' },
    ]);
    expect(state.codeEmail).toBe('outro@x.com');
  });

  it('going back to the password form forgets everything of the other ways in', () => {
    const state = run(
      [
        { type: 'open-code' },
        { type: 'channels-offered', email: 'ana@x.com', options: SEVERAL },
        codeSent,
        { type: 'edit-code', value: '1234' },
        { type: 'working' },
        { type: 'needs-second-factor', tempToken: 't', cameFromCode: true },
        { type: 'edit-second-factor', value: '12' },
        { type: 'failed', error: 'Código inválido.' },
        { type: 'back-to-credentials' },
      ],
      credentials,
    );
    expect(state).toMatchObject({
      stage: 'credentials',
      username: '  ana@demo.korvel.test ',
      password: 'pw',
      error: '',
      busy: false,
      secondFactor: '',
      tempToken: '',
      cameFromCode: false,
      code: '',
      options: [],
      recoveryAnswer: '',
    });
  });

  it('a failure stops being busy and shows its text on the same stage', () => {
    const state = run([{ type: 'open-code' }, { type: 'working' }, { type: 'failed', error: 'X' }]);
    expect(state).toMatchObject({ stage: 'code-id', busy: false, error: 'X' });
    expect(run([{ type: 'working' }], state).error).toBe('');
  });
});

describe('the name kept after signing in', () => {
  const typed = initialSignInState('');
  const base = { ...typed, username: ' ana@x.com ', codeEmail: ' codigo@x.com ' };
  it.each<[string, Partial<SignInState>, string]>([
    ['the password form', { stage: 'credentials' }, 'ana@x.com'],
    ['the code form', { stage: 'code-verify' }, 'codigo@x.com'],
    ['a second factor after the password', { stage: '2fa', cameFromCode: false }, 'ana@x.com'],
    ['a second factor after a code', { stage: '2fa', cameFromCode: true }, 'codigo@x.com'],
  ])('through %s', (_case, changes, name) => {
    expect(signInName({ ...base, ...changes })).toBe(name);
  });
});

describe('answers to a stage already left', () => {
  it('are dropped, while answers to the current stage apply', () => {
    const asked = run([{ type: 'open-code' }, { type: 'working' }]);
    const sent: SignInEvent = {
      type: 'code-sent',
      email: 'ana@x.com',
      channel: 'email',
      masked: '',
      now: NOW,
    };
    const left = run([{ type: 'back-to-credentials' }], asked);
    expect(run([{ type: 'answer', round: asked.round, event: sent }], left)).toEqual(left);
    expect(run([{ type: 'answer', round: asked.round, event: sent }], asked).stage).toBe(
      'code-verify',
    );
  });

  it('a move that changes nothing does not count as leaving', () => {
    const verifying = run([
      { type: 'open-code' },
      { type: 'code-sent', email: 'a@x.com', channel: 'email', masked: '', now: NOW },
    ]);
    expect(run([{ type: 'choose-other-channel' }], verifying).round).toBe(verifying.round);
  });

  it('a failure of the app code does not reach the recovery-code form the user switched to', () => {
    const secondStep = run([
      { type: 'needs-second-factor', tempToken: 'tmp', cameFromCode: false },
      { type: 'edit-second-factor', value: '123456' },
      { type: 'working' },
    ]);
    const switched = run([{ type: 'choose-recovery-code' }], secondStep);
    expect(switched).toMatchObject({ stage: '2fa', recoveryMode: true, busy: false, error: '' });
    const late: SignInEvent = { type: 'failed', error: 'Código inválido. Tente novamente.' };
    expect(run([{ type: 'answer', round: secondStep.round, event: late }], switched)).toEqual(
      switched,
    );
    // Switching back forgets the typed recovery code; a new sign-in starts on the app code.
    const typed = run([{ type: 'edit-recovery-code', value: 'abcde-fghij' }], switched);
    expect(run([{ type: 'choose-app-code' }], typed)).toMatchObject({
      recoveryMode: false,
      recoveryCode: '',
      secondFactor: '123456',
    });
    expect(
      run([{ type: 'needs-second-factor', tempToken: 'novo', cameFromCode: false }], typed),
    ).toMatchObject({ recoveryMode: false, recoveryCode: '' });
    expect(run([{ type: 'choose-recovery-code' }]).recoveryMode).toBe(false);
  });
});
