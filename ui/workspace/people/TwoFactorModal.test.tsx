import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { fakeService, sentRequests, type Reply } from '../../testing/fakeService';
import { TwoFactorModal } from './TwoFactorModal';

const QR = 'data:image/png;base64,iVBORw0KGgo=';

const CONFIRMED: Record<string, Reply> = {
  'POST /api/membership/auth/confirm': { status: 200, body: { success: true } },
};

function open(enabled: boolean, routes: Record<string, Reply> = {}) {
  const fetchMock = fakeService({ ...CONFIRMED, ...routes });
  const onChanged = vi.fn();
  const onClose = vi.fn();
  render(<TwoFactorModal enabled={enabled} onChanged={onChanged} onClose={onClose} />);
  return { fetchMock, onChanged, onClose, user: userEvent.setup() };
}

/** Turning the factor on starts with the account's password. */
async function startSetup(user: ReturnType<typeof userEvent.setup>) {
  await user.type(screen.getByLabelText('Senha da conta'), 'segredo');
  await user.click(screen.getByRole('button', { name: 'Ativar agora' }));
}

describe('turning the second factor on', () => {
  it('shows the QR code and the key, shapes the code and enables with it', async () => {
    const { user, fetchMock, onChanged, onClose } = open(false, {
      'POST /api/membership/auth/2fa/setup': {
        status: 200,
        body: { secret: 'JBSWY3DPEHPK3PXP', qr_code: QR },
      },
      'POST /api/membership/auth/2fa/verify': { status: 200, body: {} },
    });
    expect(screen.getByText('Desativada')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Ativar agora' })).toBeDisabled();
    await startSetup(user);

    expect(await screen.findByAltText('QR Code do segundo fator')).toHaveAttribute('src', QR);
    expect(screen.getByText('JBSWY3DPEHPK3PXP')).toBeInTheDocument();
    const field = screen.getByLabelText('Código do app');
    await user.type(field, '12ab3456789');
    expect(field).toHaveValue('123456');
    await user.click(screen.getByRole('button', { name: 'Ativar' }));

    expect(await screen.findByText('2FA ativado com sucesso.')).toBeInTheDocument();
    expect(screen.getByText(/Guarde o acesso ao app autenticador/)).toBeInTheDocument();
    expect(screen.queryByText('JBSWY3DPEHPK3PXP')).toBeNull();
    expect(onChanged).toHaveBeenCalledWith(true);
    expect(sentRequests(fetchMock).map((r) => r.body)).toEqual([
      { password: 'segredo' },
      {},
      { token: '123456' },
    ]);
    await user.click(screen.getByRole('button', { name: 'Concluir' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('shows the recovery codes once, with a warning, and copies them all', async () => {
    const codes = ['k7m2q-x9p4d', 'abcde-fghjk', '23456-789ab'];
    const { user } = open(false, {
      'POST /api/membership/auth/2fa/setup': { status: 200, body: { secret: 'ABC' } },
      'POST /api/membership/auth/2fa/verify': {
        status: 200,
        body: { message: '2FA ativado com sucesso.', recovery_codes: codes },
      },
    });
    await startSetup(user);
    await user.type(await screen.findByLabelText('Código do app'), '123456');
    await user.click(screen.getByRole('button', { name: 'Ativar' }));

    const list = await screen.findByRole('list', { name: 'Códigos de recuperação' });
    expect([...list.querySelectorAll('li')].map((item) => item.textContent)).toEqual(codes);
    expect(screen.getByRole('note')).toHaveTextContent(
      'Guarde estes códigos em local seguro agora: eles não serão mostrados de novo.',
    );
    await user.click(screen.getByRole('button', { name: 'Copiar códigos' }));
    expect(await navigator.clipboard.readText()).toBe(codes.join('\n'));
    expect(screen.getByRole('button', { name: 'Códigos copiados' })).toBeInTheDocument();
  });

  it('shows no recovery codes section when the answer brings none', async () => {
    const { user } = open(false, {
      'POST /api/membership/auth/2fa/setup': { status: 200, body: { secret: 'ABC' } },
      'POST /api/membership/auth/2fa/verify': { status: 200, body: { recovery_codes: [3, ''] } },
    });
    await startSetup(user);
    await user.type(await screen.findByLabelText('Código do app'), '123456');
    await user.click(screen.getByRole('button', { name: 'Ativar' }));
    await screen.findByText('2FA ativado com sucesso.');
    expect(screen.queryByRole('list', { name: 'Códigos de recuperação' })).toBeNull();
  });

  it('copies the key and says so', async () => {
    const { user } = open(false, {
      'POST /api/membership/auth/2fa/setup': { status: 200, body: { secret: 'ABC' } },
    });
    await startSetup(user);
    await user.click(await screen.findByRole('button', { name: 'Copiar' }));
    expect(await navigator.clipboard.readText()).toBe('ABC');
    expect(screen.getByRole('button', { name: 'Copiada' })).toBeInTheDocument();
  });

  it.each([
    ['an address that is not an image', 'javascript:alert(1)'],
    ['no address at all', undefined],
  ])('draws no QR image for %s', async (_case, qr) => {
    const { user } = open(false, {
      'POST /api/membership/auth/2fa/setup': { status: 200, body: { secret: 'ABC', qr_code: qr } },
    });
    await startSetup(user);
    await screen.findByText('ABC');
    expect(screen.queryByRole('img')).toBeNull();
  });

  it.each([
    [
      'a setup without a secret',
      { 'POST /api/membership/auth/2fa/setup': { status: 200, body: { message: 'Sem segredo.' } } },
      'Sem segredo.',
    ],
    [
      'a refused setup',
      { 'POST /api/membership/auth/2fa/setup': { status: 409, body: { error: 'Já ativo.' } } },
      'Já ativo.',
    ],
  ])('stays on the intro after %s', async (_case, routes, message) => {
    const { user, onChanged } = open(false, routes);
    await startSetup(user);
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByRole('button', { name: 'Ativar agora' })).toBeEnabled();
    expect(onChanged).not.toHaveBeenCalled();
  });

  it('asks for no secret when the password is refused', async () => {
    const { user, fetchMock, onChanged } = open(false, {
      'POST /api/membership/auth/confirm': {
        status: 403,
        body: { error: 'Senha ou código incorreto.' },
      },
      'POST /api/membership/auth/2fa/setup': { status: 200, body: { secret: 'ABC' } },
    });
    await startSetup(user);
    expect(await screen.findByRole('alert')).toHaveTextContent('Senha ou código incorreto.');
    expect(screen.queryByText('ABC')).toBeNull();
    expect(sentRequests(fetchMock).map((r) => r.target)).toEqual(['/api/membership/auth/confirm']);
    expect(onChanged).not.toHaveBeenCalled();
  });

  it('keeps the setup open on a wrong code', async () => {
    const { user, onChanged } = open(false, {
      'POST /api/membership/auth/2fa/setup': { status: 200, body: { secret: 'ABC' } },
      'POST /api/membership/auth/2fa/verify': { status: 400, body: { error: 'Código inválido.' } },
    });
    await startSetup(user);
    await user.type(await screen.findByLabelText('Código do app'), '000000');
    await user.click(screen.getByRole('button', { name: 'Ativar' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Código inválido.');
    expect(screen.getByText('ABC')).toBeInTheDocument();
    expect(onChanged).not.toHaveBeenCalled();
  });
});

describe('turning the second factor off', () => {
  it('asks for the password and disables with it', async () => {
    const { user, fetchMock, onChanged } = open(true, {
      'POST /api/membership/auth/2fa/disable': { status: 200, body: { message: 'Desativado.' } },
    });
    expect(screen.getByText('Ativa nesta conta')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Desativar verificação em duas etapas' }));
    expect(screen.getByLabelText('Senha da conta')).toHaveFocus();
    const disable = screen.getByRole('button', { name: 'Desativar' });
    expect(disable).toBeDisabled();
    await user.type(screen.getByLabelText('Senha da conta'), '   ');
    expect(disable).toBeDisabled();
    await user.type(screen.getByLabelText('Senha da conta'), 'segredo ');
    await user.click(disable);

    expect(await screen.findByText('Desativado.')).toBeInTheDocument();
    expect(screen.getByText('Você pode ativar de novo quando quiser.')).toBeInTheDocument();
    expect(onChanged).toHaveBeenCalledWith(false);
    expect(sentRequests(fetchMock)[0].body).toEqual({ password: '   segredo ' });
  });

  it('shows a refused password and goes back to the intro on "Cancelar"', async () => {
    const { user, onChanged } = open(true, {
      'POST /api/membership/auth/2fa/disable': { status: 403, body: { error: 'Senha incorreta.' } },
    });
    await user.click(screen.getByRole('button', { name: 'Desativar verificação em duas etapas' }));
    await user.type(screen.getByLabelText('Senha da conta'), 'errada');
    await user.click(screen.getByRole('button', { name: 'Desativar' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Senha incorreta.');
    await user.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(screen.getByText('Ativa nesta conta')).toBeInTheDocument();
    expect(
      screen.getByRole('button', { name: 'Desativar verificação em duas etapas' }),
    ).toHaveFocus();
    expect(onChanged).not.toHaveBeenCalled();
  });
});
