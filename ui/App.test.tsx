import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import App from './App';
import { BRUNO, fakeService, sentRequests } from './testing/fakeService';

const ME = 'GET /api/korvel/me';

describe('App session stages', () => {
  it('resumes a stored session into the shell, applies the settings and signs out, ending the session on the service', async () => {
    localStorage.setItem('korvel.token', 'tok');
    localStorage.setItem('korvel.config', '{"theme":"light","accent":"#30d158"}');
    const fetchMock = fakeService({ [ME]: { status: 200, body: BRUNO } });
    render(<App />);
    const avatarButton = await screen.findByRole('button', { name: 'Bruno Costa' });
    expect(screen.getByRole('navigation', { name: 'Módulos' })).toBeInTheDocument();
    expect(document.documentElement).toHaveAttribute('data-theme', 'light');
    expect(document.documentElement).toHaveAttribute('data-density', 'comfortable');
    expect(document.documentElement.style.getPropertyValue('--accent-user')).toBe('#30d158');

    await userEvent.click(avatarButton);
    const requestsBefore = fetchMock.mock.calls.length;
    await userEvent.click(screen.getByRole('menuitem', { name: 'Sair da conta' }));
    expect(await screen.findByRole('button', { name: 'Entrar' })).toBeInTheDocument();
    expect(localStorage.getItem('korvel.token')).toBeNull();
    const signOut = sentRequests(fetchMock).slice(requestsBefore);
    expect(signOut.map((request) => `${request.method} ${request.target}`)).toEqual([
      'POST /api/membership/auth/logout',
    ]);
    expect(signOut[0].headers.Authorization).toBe('Bearer tok');
  });

  it.each([
    ['a rejected token, which is erased', 401, null],
    ['an unreachable service, which keeps the token', 0, 'tok'],
  ])('shows the sign-in screen after %s', async (_case, status, tokenAfter) => {
    localStorage.setItem('korvel.token', 'tok');
    if (status)
      fakeService({ [ME]: { status, body: { error: 'Sessão expirada. Entre novamente.' } } });
    else fakeService({}).mockRejectedValue(new TypeError('Failed to fetch'));
    render(<App />);
    expect(await screen.findByLabelText('Senha')).toBeInTheDocument();
    expect(localStorage.getItem('korvel.token')).toBe(tokenAfter);
  });
});
