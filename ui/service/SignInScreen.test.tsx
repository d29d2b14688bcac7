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
