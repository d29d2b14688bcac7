import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRUNO, fakeService, sentRequests } from '../testing/fakeService';
import { SignInScreen } from './SignInScreen';
import { TAGLINES } from './taglines';

const LOGIN = 'POST /api/membership/auth/login';

afterEach(() => vi.useRealTimers());

function renderScreen() {
  const onSignedIn = vi.fn();
  render(<SignInScreen onSignedIn={onSignedIn} />);
  return { onSignedIn, user: userEvent.setup() };
}

async function submit(user: ReturnType<typeof userEvent.setup>, email: string, password: string) {
  if (email) await user.type(screen.getByLabelText('E-mail'), email);
  if (password) await user.type(screen.getByLabelText('Senha'), password);
  await user.click(screen.getByRole('button', { name: 'Entrar' }));
}

describe('credentials stage', () => {
  it.each([
    ['both blank', '', ''],
    ['blank password', 'bruno.costa@demo.korvel.test', ''],
    ['password of spaces', 'bruno.costa@demo.korvel.test', '   '],
    ['blank e-mail', '', 'segredo'],
  ])('refuses %s without calling the service', async (_case, email, password) => {
    const fetchMock = fakeService({});
    const { user, onSignedIn } = renderScreen();
    await submit(user, email, password);
    expect(await screen.findByRole('alert')).toHaveTextContent('Informe e-mail e senha.');
    expect(fetchMock).not.toHaveBeenCalled();
    expect(onSignedIn).not.toHaveBeenCalled();
  });

  it('signs in with the trimmed e-mail and remembers it', async () => {
    const fetchMock = fakeService({
      [LOGIN]: { status: 200, body: { data: { access_token: 'tok' } } },
      'GET /api/korvel/me': { status: 200, body: BRUNO },
    });
    const { user, onSignedIn } = renderScreen();
    await submit(user, '  bruno.costa@demo.korvel.test ', ' pw ');
    await vi.waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(BRUNO));
    expect(sentRequests(fetchMock)[0].body).toEqual({
      username: 'bruno.costa@demo.korvel.test',
      password: ' pw ',
    });
    expect(localStorage.getItem('korvel.lastUsername')).toBe('bruno.costa@demo.korvel.test');
  });

  it('shows the service error and stays on the stage', async () => {
    fakeService({ [LOGIN]: { status: 401, body: { error: 'E-mail ou senha inválidos.' } } });
    const { user, onSignedIn } = renderScreen();
    await submit(user, 'bruno.costa@demo.korvel.test', 'errada');
    expect(await screen.findByRole('alert')).toHaveTextContent('E-mail ou senha inválidos.');
    expect(screen.getByRole('button', { name: 'Entrar' })).toBeEnabled();
    expect(onSignedIn).not.toHaveBeenCalled();
    expect(localStorage.getItem('korvel.lastUsername')).toBeNull();
  });

  it('pre-fills the last e-mail and toggles the password visibility', async () => {
    localStorage.setItem('korvel.lastUsername', 'ana@demo.korvel.test');
    const { user } = renderScreen();
    expect(screen.getByLabelText('E-mail')).toHaveValue('ana@demo.korvel.test');
    const password = screen.getByLabelText('Senha');
    expect(password).toHaveAttribute('placeholder', '••••••••');
    expect(password).toHaveAttribute('type', 'password');
    await user.click(screen.getByRole('button', { name: 'Mostrar senha' }));
    expect(password).toHaveAttribute('type', 'text');
  });

  it('asks for the second factor and completes the sign-in with it', async () => {
    const fetchMock = fakeService({
      [LOGIN]: { status: 200, body: { requires_2fa: true, temp_token: 'tmp' } },
      'POST /api/membership/auth/2fa/login': {
        status: 200,
        body: { data: { access_token: 'tok' } },
      },
      'GET /api/korvel/me': { status: 200, body: BRUNO },
    });
    const { user, onSignedIn } = renderScreen();
    await submit(user, 'bruno.costa@demo.korvel.test', 'pw');
    const field = await screen.findByLabelText('Código de autenticação');
    await user.type(field, '12a34 5');
    expect(field).toHaveValue('12345');
    expect(screen.getByRole('button', { name: 'Verificar e entrar' })).toBeDisabled();

    await user.click(screen.getByRole('button', { name: 'Voltar' }));
    expect(screen.getByLabelText('E-mail')).toHaveValue('bruno.costa@demo.korvel.test');
    await user.click(screen.getByRole('button', { name: 'Entrar' }));
    await user.type(await screen.findByLabelText('Código de autenticação'), '123456');
    await user.click(screen.getByRole('button', { name: 'Verificar e entrar' }));

    await vi.waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(BRUNO));
    const verify = sentRequests(fetchMock).find(({ target }) => target.endsWith('/2fa/login'));
    expect(verify?.body).toEqual({
      temp_token: 'tmp',
      token: '123456',
      remember_me: true,
    });
    expect(localStorage.getItem('korvel.lastUsername')).toBe('bruno.costa@demo.korvel.test');
  });

  it('signs in with a recovery code instead of the app code, and back to the app code', async () => {
    const fetchMock = fakeService({
      [LOGIN]: { status: 200, body: { requires_2fa: true, temp_token: 'tmp' } },
      'POST /api/membership/auth/2fa/login': (body) =>
        (body as { recovery_code?: string }).recovery_code === 'abcde-fghij'
          ? { status: 401, body: { error: 'Código de recuperação inválido ou já usado.' } }
          : { status: 200, body: { data: { access_token: 'tok' } } },
      'GET /api/korvel/me': { status: 200, body: BRUNO },
    });
    const { user, onSignedIn } = renderScreen();
    await submit(user, 'bruno.costa@demo.korvel.test', 'pw');
    await user.type(await screen.findByLabelText('Código de autenticação'), '12');
    await user.click(screen.getByRole('button', { name: 'Usar um código de recuperação' }));

    const field = screen.getByLabelText('Código de recuperação');
    expect(field).toHaveValue('');
    const enter = screen.getByRole('button', { name: 'Verificar e entrar' });
    expect(enter).toBeDisabled();
    await user.type(field, '   ');
    expect(enter).toBeDisabled();
    await user.clear(field);
    await user.type(field, 'abcde-fghij');
    await user.click(enter);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Código de recuperação inválido ou já usado.',
    );

    await user.click(screen.getByRole('button', { name: 'Usar o código do app' }));
    expect(screen.getByLabelText('Código de autenticação')).toHaveValue('12');
    expect(screen.queryByRole('alert')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Usar um código de recuperação' }));
    expect(screen.getByLabelText('Código de recuperação')).toHaveValue('');
    await user.type(screen.getByLabelText('Código de recuperação'), ' K7M2Q-X9P4D ');
    await user.click(screen.getByRole('button', { name: 'Verificar e entrar' }));

    await vi.waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(BRUNO));
    const attempts = sentRequests(fetchMock).filter(({ target }) => target.endsWith('/2fa/login'));
    expect(attempts.map((attempt) => attempt.body)).toEqual([
      { temp_token: 'tmp', recovery_code: 'abcde-fghij', remember_me: true },
      { temp_token: 'tmp', recovery_code: 'K7M2Q-X9P4D', remember_me: true },
    ]);
    expect(localStorage.getItem('korvel.lastUsername')).toBe('bruno.costa@demo.korvel.test');
  });

  it('rotates the taglines every 3800 ms', () => {
    vi.useFakeTimers();
    renderScreen();
    expect(screen.getByText(TAGLINES[0])).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(3800 * 3 - 1));
    expect(screen.getByText(TAGLINES[2])).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.getByText(TAGLINES[0])).toBeInTheDocument();
  });
});

const REQUEST_CODE = 'POST /api/membership/auth/request-code';
const VERIFY_CODE = 'POST /api/membership/auth/verify-code';
const SIGNED_IN = { status: 200, body: { data: { access_token: 'tok' } } };
const ME = { 'GET /api/korvel/me': { status: 200, body: BRUNO } };
const OPTIONS = [
  { type: 'email', masked: 'b***@demo.korvel.test' },
  { type: 'sms', masked: '' },
];

/** Answers a code request: a channel choice for a bare identifier, a sent code for a channel. */
function codeService(options: { type: string; masked: string }[]) {
  return fakeService({
    [REQUEST_CODE]: (body) => {
      const { channel } = body as { channel?: string };
      return channel
        ? {
            status: 200,
            body: {
              email: BRUNO.email,
              channel,
              maskedTarget: options.find((option) => option.type === channel)?.masked,
            },
          }
        : { status: 200, body: { needsChannelSelection: true, email: BRUNO.email, options } };
    },
    [VERIFY_CODE]: SIGNED_IN,
    ...ME,
  });
}

async function askForCode(user: ReturnType<typeof userEvent.setup>, email: string) {
  await user.click(screen.getByRole('button', { name: 'Entrar com código' }));
  const field = screen.getByLabelText('E-mail da conta');
  await user.clear(field);
  if (email) await user.type(field, email);
  await user.click(screen.getByRole('button', { name: 'Continuar' }));
}

describe('code sign-in', () => {
  it('lets the user pick among several channels and signs in with the grouped code', async () => {
    const fetchMock = codeService(OPTIONS);
    const { user, onSignedIn } = renderScreen();
    await askForCode(user, BRUNO.email);

    expect(await screen.findByText('Onde enviamos o código?')).toBeInTheDocument();
    const sms = screen.getByRole('button', { name: /SMS/ });
    expect(sms).toHaveTextContent('Mensagem de texto no seu celular');
    expect(screen.getByRole('button', { name: /E-mail/ })).toHaveTextContent(
      'b***@demo.korvel.test',
    );
    await user.click(sms);

    expect(await screen.findByText('Enviamos um código de 9 dígitos por SMS.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reenviar em 60s' })).toBeDisabled();
    expect(screen.getByRole('timer')).toHaveTextContent('Expira em 10:00');
    const field = screen.getByLabelText('Código de acesso');
    expect(field).toHaveAttribute('placeholder', '000 000 000');
    await user.type(field, '12345678');
    expect(screen.getByRole('button', { name: 'Entrar' })).toBeDisabled();
    await user.type(field, '9');
    expect(field).toHaveValue('123 456 789');

    await user.click(screen.getByRole('button', { name: 'Usar outro canal' }));
    expect(screen.getByText('Onde enviamos o código?')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /SMS/ }));
    await user.type(await screen.findByLabelText('Código de acesso'), '123456789');
    await user.click(screen.getByRole('button', { name: 'Entrar' }));

    await vi.waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(BRUNO));
    const sent = sentRequests(fetchMock);
    expect(sent.filter((r) => r.target.endsWith('/request-code')).map((r) => r.body)).toEqual([
      { identifier: BRUNO.email },
      { identifier: BRUNO.email, channel: 'sms' },
      { identifier: BRUNO.email, channel: 'sms' },
    ]);
    expect(sent.find((r) => r.target.endsWith('/verify-code'))?.body).toEqual({
      email: BRUNO.email,
      code: '123456789',
      remember_me: true,
    });
    expect(localStorage.getItem('korvel.lastUsername')).toBe(BRUNO.email);
  });

  it('requests on the only channel at once and offers no other channel', async () => {
    const fetchMock = codeService([{ type: 'whatsapp', masked: '(**) *****-4321' }]);
    const { user } = renderScreen();
    await askForCode(user, BRUNO.email);
    expect(
      await screen.findByText('Enviamos um código de 9 dígitos por WhatsApp para (**) *****-4321.'),
    ).toBeInTheDocument();
    expect(screen.queryByText('Onde enviamos o código?')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Usar outro canal' })).toBeNull();
    expect(sentRequests(fetchMock).map((r) => r.body)).toEqual([
      { identifier: BRUNO.email },
      { identifier: BRUNO.email, channel: 'whatsapp' },
    ]);
  });

  it('sends the unticked remember flag and asks for a second factor after the code', async () => {
    const fetchMock = fakeService({
      [REQUEST_CODE]: { status: 200, body: { channel: 'email', maskedTarget: 'b***@x.com' } },
      [VERIFY_CODE]: { status: 200, body: { requires_2fa: true, temp_token: 'tmp' } },
      'POST /api/membership/auth/2fa/login': SIGNED_IN,
      ...ME,
    });
    const { user, onSignedIn } = renderScreen();
    await user.type(screen.getByLabelText('E-mail'), 'outro@demo.korvel.test');
    await user.click(screen.getByRole('checkbox', { name: 'Manter conectado' }));
    await askForCode(user, ` ${BRUNO.email} `);
    await user.type(await screen.findByLabelText('Código de acesso'), '987654321');
    await user.click(screen.getByRole('button', { name: 'Entrar' }));
    await user.type(await screen.findByLabelText('Código de autenticação'), '654321');
    await user.click(screen.getByRole('button', { name: 'Verificar e entrar' }));

    await vi.waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(BRUNO));
    const bodies = sentRequests(fetchMock).map((r) => r.body);
    expect(bodies).toContainEqual({ email: BRUNO.email, code: '987654321', remember_me: false });
    expect(bodies).toContainEqual({ temp_token: 'tmp', token: '654321', remember_me: false });
    expect(localStorage.getItem('korvel.lastUsername')).toBe(BRUNO.email);
    expect(localStorage.getItem('korvel.token')).toBe('tok');
  });

  it.each([
    ['a blank e-mail', '', undefined, 'Informe o e-mail da sua conta.'],
    [
      'an unknown account',
      BRUNO.email,
      { status: 404, body: { error: 'Conta não encontrada.' } },
      'Conta não encontrada.',
    ],
  ])('stays on the e-mail form for %s', async (_case, email, reply, message) => {
    const fetchMock = fakeService(reply ? { [REQUEST_CODE]: reply } : {});
    const { user } = renderScreen();
    await askForCode(user, email);
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByLabelText('E-mail da conta')).toBeInTheDocument();
    expect(fetchMock).toHaveBeenCalledTimes(reply ? 1 : 0);
  });

  it('enables the resend after a minute and still accepts an expired code', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const fetchMock = fakeService({
      [REQUEST_CODE]: { status: 200, body: { channel: 'email', maskedTarget: '' } },
      [VERIFY_CODE]: SIGNED_IN,
      ...ME,
    });
    const onSignedIn = vi.fn();
    render(<SignInScreen onSignedIn={onSignedIn} />);
    const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
    await askForCode(user, BRUNO.email);
    const resend = await screen.findByRole('button', { name: /Reenviar em/ });
    expect(resend).toBeDisabled();

    act(() => void vi.advanceTimersByTime(60_000));
    expect(screen.getByRole('button', { name: 'Reenviar código' })).toBeEnabled();
    await user.click(screen.getByRole('button', { name: 'Reenviar código' }));
    expect(await screen.findByRole('button', { name: /Reenviar em 6\ds/ })).toBeDisabled();

    act(() => void vi.advanceTimersByTime(601_000));
    expect(screen.getByRole('timer')).toHaveTextContent('Código expirado');
    await user.type(screen.getByLabelText('Código de acesso'), '111222333');
    await user.click(screen.getByRole('button', { name: 'Entrar' }));
    await vi.waitFor(() => expect(onSignedIn).toHaveBeenCalledWith(BRUNO));
    expect(sentRequests(fetchMock).filter((r) => r.target.endsWith('/request-code'))).toHaveLength(
      2,
    );
  });
});

describe('leaving a stage while its request is on the way', () => {
  it('drops the late answer and stays where the user went', async () => {
    let answer: (response: Response) => void = () => undefined;
    vi.stubGlobal(
      'fetch',
      vi.fn(
        () =>
          new Promise<Response>((resolve) => {
            answer = resolve;
          }),
      ),
    );
    const { user } = renderScreen();
    await askForCode(user, BRUNO.email);
    expect(screen.getByRole('button', { name: 'Procurando conta…' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Voltar' }));
    await act(async () => {
      answer(new Response(JSON.stringify({ channel: 'email' }), { status: 200 }));
      await Promise.resolve();
    });
    expect(screen.getByLabelText('Senha')).toBeInTheDocument();
    expect(screen.queryByText('Digite o código')).toBeNull();
    expect(screen.getByRole('button', { name: 'Entrar' })).toBeEnabled();
  });
});

describe('password recovery', () => {
  it('sends the trimmed e-mail and shows the answer, then returns to the password form', async () => {
    const fetchMock = fakeService({
      'POST /api/membership/auth/forgot-password': { status: 200, body: {} },
    });
    const { user } = renderScreen();
    await user.type(screen.getByLabelText('E-mail'), ` ${BRUNO.email}`);
    await user.click(screen.getByRole('button', { name: 'Esqueci a senha' }));
    expect(screen.getByLabelText('E-mail corporativo')).toHaveValue(BRUNO.email);
    await user.click(screen.getByRole('button', { name: 'Enviar instruções' }));

    expect(await screen.findByText('Verifique seu e-mail')).toBeInTheDocument();
    expect(
      screen.getByText('Se o e-mail existir, você receberá instruções para redefinir sua senha.'),
    ).toBeInTheDocument();
    expect(sentRequests(fetchMock)[0].body).toEqual({ email: BRUNO.email });
    await user.click(screen.getByRole('button', { name: 'Voltar ao login' }));
    expect(screen.getByLabelText('Senha')).toBeInTheDocument();
  });

  it('shows the service error on the recovery form', async () => {
    fakeService({
      'POST /api/membership/auth/forgot-password': {
        status: 429,
        body: { error: 'Muitas tentativas. Aguarde.' },
      },
    });
    const { user } = renderScreen();
    await user.click(screen.getByRole('button', { name: 'Esqueci a senha' }));
    await user.type(screen.getByLabelText('E-mail corporativo'), BRUNO.email);
    await user.click(screen.getByRole('button', { name: 'Enviar instruções' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Muitas tentativas. Aguarde.');
    expect(screen.getByRole('button', { name: 'Enviar instruções' })).toBeEnabled();
  });
});
