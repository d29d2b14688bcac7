import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { User } from '../../service/records';
import { sentRequests } from '../../testing/fakeService';
import { ANA, renderInWorkspace } from '../../testing/workspace';
import { EditProfileModal } from './EditProfileModal';
import { MAX_AVATAR_BYTES } from './profileForm';

const ME: User = { ...ANA, name: 'Ana Maria Lima', phone: '11 5555-0000' };

const CONFIRMED = { 'POST /api/membership/auth/confirm': { status: 200, body: { success: true } } };

function open(routes = {}) {
  const onClose = vi.fn();
  const rendered = renderInWorkspace(
    <EditProfileModal onClose={onClose} />,
    { ...CONFIRMED, ...routes },
    ME,
  );
  return { ...rendered, onClose };
}

function imageOf(size: number, type = 'image/png'): File {
  const file = new File(['x'], 'foto.png', { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

/** A file as the chooser hands it over, whatever its own type filter would have let through. */
function choose(file: File) {
  fireEvent.change(screen.getByLabelText('Foto do perfil'), { target: { files: [file] } });
}

describe('the profile editor', () => {
  it('starts from the split name and enables "Salvar" only on a real change', async () => {
    const { user } = open();
    expect(screen.getByLabelText('Nome')).toHaveValue('Ana');
    expect(screen.getByLabelText('Sobrenome')).toHaveValue('Maria Lima');
    expect(screen.getByLabelText('Email')).toHaveAttribute('readonly');
    const save = screen.getByRole('button', { name: 'Salvar' });
    expect(save).toBeDisabled();
    await user.type(screen.getByLabelText('Telefone'), ' ');
    expect(save).toBeDisabled();
    expect(screen.queryByLabelText('Senha da conta')).toBeNull();
    await user.type(screen.getByLabelText('Telefone'), '1');
    expect(save).toBeDisabled();
    await user.type(screen.getByLabelText('Senha da conta'), 'segredo');
    expect(save).toBeEnabled();
    await user.clear(screen.getByLabelText('Nome'));
    expect(save).toBeDisabled();
  });

  it('changes a name alone without asking for the password', async () => {
    const { user, fetchMock, onClose } = open({
      'POST /api/korvel/me': { status: 200, body: { ...ME, name: 'Bia Maria Lima' } },
    });
    await user.clear(screen.getByLabelText('Nome'));
    await user.type(screen.getByLabelText('Nome'), 'Bia');
    expect(screen.queryByLabelText('Senha da conta')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(sentRequests(fetchMock).map((r) => r.target)).not.toContain(
      '/api/membership/auth/confirm',
    );
  });

  it('saves no new phone when the password is refused', async () => {
    const { user, fetchMock, onClose } = open({
      'POST /api/membership/auth/confirm': {
        status: 403,
        body: { error: 'Senha ou código incorreto.' },
      },
    });
    await user.type(screen.getByLabelText('Telefone'), '9');
    await user.type(screen.getByLabelText('Senha da conta'), 'errada');
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Senha ou código incorreto.');
    expect(sentRequests(fetchMock).map((r) => r.target)).not.toContain('/api/korvel/me');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('sends trimmed names without a cleared phone, and closes', async () => {
    const { user, fetchMock, onClose } = open({
      'POST /api/korvel/me': { status: 200, body: { ...ME, name: 'Bia Lima', phone: '' } },
    });
    await user.clear(screen.getByLabelText('Nome'));
    await user.type(screen.getByLabelText('Nome'), ' Bia ');
    await user.clear(screen.getByLabelText('Sobrenome'));
    await user.type(screen.getByLabelText('Sobrenome'), 'Lima ');
    await user.clear(screen.getByLabelText('Telefone'));
    expect(screen.getByText('Bia Lima')).toBeInTheDocument();
    await user.type(screen.getByLabelText('Senha da conta'), 'segredo');
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    const sent = sentRequests(fetchMock).filter((r) =>
      ['/api/membership/auth/confirm', '/api/korvel/me'].includes(r.target),
    );
    expect(sent.map((r) => [r.target, r.body])).toEqual([
      ['/api/membership/auth/confirm', { password: 'segredo' }],
      ['/api/korvel/me', { firstName: 'Bia', lastName: 'Lima' }],
    ]);
  });

  it('keeps the dialog open with the service error when saving fails', async () => {
    const { user, onClose } = open({
      'POST /api/korvel/me': { status: 400, body: { error: 'Telefone inválido.' } },
    });
    await user.type(screen.getByLabelText('Telefone'), '9');
    await user.type(screen.getByLabelText('Senha da conta'), 'segredo');
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Telefone inválido.');
    expect(screen.getByRole('button', { name: 'Salvar' })).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['a PDF', imageOf(100, 'application/pdf'), 'Selecione um arquivo de imagem.'],
    [
      'an image one byte over 10 MiB',
      imageOf(MAX_AVATAR_BYTES + 1),
      'A imagem deve ter no máximo 10 MB.',
    ],
  ])('refuses %s before sending anything', async (_case, file, message) => {
    const { fetchMock } = open();
    choose(file);
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(sentRequests(fetchMock).filter((r) => r.target.endsWith('/upload-avatar'))).toEqual([]);
  });

  it('uploads an image of exactly 10 MiB and shows the new picture', async () => {
    const { fetchMock } = open({
      'POST /api/membership/auth/upload-avatar': { status: 200, body: {} },
      'GET /api/korvel/me': {
        status: 200,
        body: { ...ME, avatar: 'https://cdn.demo.korvel.test/ana.png' },
      },
    });
    choose(imageOf(MAX_AVATAR_BYTES));
    await vi.waitFor(() =>
      expect(
        document.querySelector('img[src="https://cdn.demo.korvel.test/ana.png"]'),
      ).not.toBeNull(),
    );
    const upload = sentRequests(fetchMock).find((r) => r.target.endsWith('/upload-avatar'));
    expect(upload?.body).toBeInstanceOf(FormData);
    expect((upload?.body as FormData).get('avatar')).toBeInstanceOf(File);
    expect(screen.getByRole('button', { name: 'Alterar foto' })).toBeEnabled();
  });

  it('shows why an upload failed', async () => {
    open({
      'POST /api/membership/auth/upload-avatar': {
        status: 413,
        body: { error: 'Imagem grande demais.' },
      },
    });
    choose(imageOf(2048));
    expect(await screen.findByRole('alert')).toHaveTextContent('Imagem grande demais.');
  });
});
