import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '../service/records';
import { failWith, installFakeHost } from '../testing/fakeHost';
import { fakeService, type Reply } from '../testing/fakeService';
import { AppProvider } from '../workspace/AppProvider';
import { prefs } from '../workspace/prefs';
import { Shell } from '../shell/Shell';
import { DEFAULT_CONFIG } from '../desktop/config';

const SUPPORT_AGENT: User = {
  id: '5',
  name: 'Camila Ferreira',
  email: 'camila@demo.korvel.test',
  role: 'Analista de suporte',
  presence: 'available',
  permissions: ['Screen:Suporte:View'],
  roles: [],
};

async function openSettings(me: User = SUPPORT_AGENT, routes: Record<string, Reply> = {}) {
  fakeService({
    ...routes,
    'GET /api/membership/auth/me': {
      status: 200,
      body: { data: { user: { two_factor_enabled: 1 } } },
    },
    'GET /api/korvel/preferences': { status: 200, body: {} },
  });
  const user = userEvent.setup();
  render(
    <AppProvider me={me} config={{ ...DEFAULT_CONFIG }} onSignOut={vi.fn()}>
      <Shell />
    </AppProvider>,
  );
  await user.click(screen.getByRole('button', { name: 'Configurações' }));
  const dialog = await screen.findByRole('dialog', { name: 'Configurações' });
  return { user, dialog: within(dialog) };
}

beforeEach(() => {
  prefs.hydrate({});
});

describe('settings panel', () => {
  it('lists only the modules the user may open, and hides one from the rail', async () => {
    const { user, dialog } = await openSettings();
    expect(dialog.getByRole('switch', { name: 'Exibir Suporte' })).toBeChecked();
    expect(dialog.queryByRole('switch', { name: 'Exibir Formandos' })).toBeNull();
    expect(dialog.queryByRole('switch', { name: 'Exibir Administração' })).toBeNull();
    await user.click(dialog.getByRole('switch', { name: 'Exibir Quadros' }));
    expect(prefs.get().hiddenModules).toEqual(['whiteboard']);
    const rail = within(screen.getByRole('navigation', { name: 'Módulos' }));
    expect(rail.queryByRole('button', { name: 'Quadros' })).toBeNull();
  });

  it('dims the sound rows while sounds are off and keeps their choices', async () => {
    const { user, dialog } = await openSettings();
    const message = dialog.getByRole('combobox', { name: 'Som de mensagem' });
    expect(message).toHaveValue('message-notification');
    await user.click(dialog.getByRole('switch', { name: 'Sons' }));
    for (const name of ['Som de mensagem', 'Toque de chamada', 'Som de reunião']) {
      expect(dialog.getByRole('combobox', { name })).toBeDisabled();
    }
    await user.click(dialog.getByRole('switch', { name: 'Sons' }));
    expect(message).toBeEnabled();
    expect(message).toHaveValue('message-notification');
    await user.selectOptions(message, 'none');
    expect(JSON.parse(localStorage.getItem('korvel.config') ?? '{}')).toMatchObject({
      messageSound: 'none',
      soundEnabled: true,
    });
  });

  it('offers the packaged sounds, ringtones for calls, and previews the chosen one', async () => {
    const played: string[] = [];
    vi.stubGlobal(
      'Audio',
      class {
        constructor(readonly src: string) {
          played.push(src);
        }
        play = () => Promise.resolve();
        pause = () => undefined;
      },
    );
    const { user, dialog } = await openSettings();
    const call = dialog.getByRole('combobox', { name: 'Toque de chamada' });
    expect(within(call).getAllByRole('option')).toHaveLength(10);
    expect(
      within(dialog.getByRole('combobox', { name: 'Som de reunião' })).getAllByRole('option'),
    ).toHaveLength(12);

    await user.selectOptions(call, 'bugle-call');
    const callRow = call.closest('.settings-row') as HTMLElement;
    await user.click(within(callRow).getByRole('button', { name: 'Ouvir' }));
    expect(played).toHaveLength(1);
    expect(played[0]).toMatch(/Bugle/);

    await user.selectOptions(call, 'none');
    expect(within(callRow).getByRole('button', { name: 'Ouvir' })).toBeDisabled();
  });

  it('shows the start-at-login failure and returns the toggle', async () => {
    installFakeHost({
      is_autostart: () => false,
      set_autostart: failWith('Falha ao gravar no registro'),
      set_config: () => undefined,
      get_app_version: () => '1.4.2',
    });
    const { user, dialog } = await openSettings();
    expect(await dialog.findByText('Korvel 1.4.2')).toBeInTheDocument();
    const toggle = dialog.getByRole('switch', { name: 'Iniciar com o sistema' });
    await user.click(toggle);
    expect(await dialog.findByRole('alert')).toHaveTextContent(
      'Não foi possível alterar o início automático.',
    );
    expect(toggle).not.toBeChecked();
  });

  it('tells the second-factor status and changes appearance at once', async () => {
    const { user, dialog } = await openSettings();
    expect(
      await dialog.findByText('Ativa: o login pede um código do seu app autenticador.'),
    ).toBeInTheDocument();
    expect(dialog.getByText('Korvel 0.1.0')).toBeInTheDocument();
    await user.click(dialog.getByRole('button', { name: 'Claro' }));
    await user.click(dialog.getByRole('button', { name: 'Usar a cor #ff453a' }));
    await user.click(dialog.getByRole('button', { name: 'Compacta' }));
    const root = document.documentElement;
    expect(root).toHaveAttribute('data-theme', 'light');
    expect(root).toHaveAttribute('data-density', 'compact');
    expect(root.style.getPropertyValue('--accent-user')).toBe('#ff453a');
    expect(dialog.getByRole('button', { name: 'Claro' })).toHaveAttribute('aria-pressed', 'true');
  });

  it('closes with Escape and by a click outside, not by a click inside', async () => {
    const { user, dialog } = await openSettings();
    await user.click(dialog.getByRole('heading', { name: 'Configurações' }));
    expect(screen.getByRole('dialog', { name: 'Configurações' })).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Configurações' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Configurações' }));
    const backdrop = (await screen.findByRole('dialog', { name: 'Configurações' })).parentElement;
    await act(async () => {
      await user.pointer({ keys: '[MouseLeft]', target: backdrop as Element });
    });
    expect(screen.queryByRole('dialog', { name: 'Configurações' })).toBeNull();
  });

  it('keeps Tab inside: past the last control back to "Fechar", and Shift+Tab back round', async () => {
    const { user, dialog } = await openSettings();
    const panel = screen.getByRole('dialog', { name: 'Configurações' });
    expect(panel).toHaveFocus();
    await user.tab({ shift: true });
    const signOut = dialog.getByRole('button', { name: /Sair da conta/ });
    expect(signOut).toHaveFocus();
    await user.tab();
    expect(dialog.getByRole('button', { name: 'Fechar' })).toHaveFocus();
    await user.tab({ shift: true });
    expect(signOut).toHaveFocus();
  });

  it('leaves the focus on a control after a key changes what it controls', async () => {
    const { user, dialog } = await openSettings();
    const uses: [HTMLElement, string, string][] = [
      [dialog.getByRole('switch', { name: 'Exibir Quadros' }), 'aria-checked', 'false'],
      [dialog.getByRole('button', { name: 'Escuro' }), 'aria-pressed', 'true'],
    ];
    for (const [control, attribute, value] of uses) {
      control.focus();
      await user.keyboard(' ');
      expect(control).toHaveAttribute(attribute, value);
      expect(control).toHaveFocus();
    }
  });

  it('opens the profile editor over the panel; Escape closes only the editor', async () => {
    const { user, dialog } = await openSettings();
    await user.click(dialog.getByRole('button', { name: 'Editar perfil' }));
    const editor = await screen.findByRole('dialog', { name: 'Editar perfil' });
    expect(within(editor).getByLabelText('Nome')).toHaveValue('Camila');
    expect(within(editor).getByLabelText('Nome')).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Editar perfil' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Configurações' })).toBeInTheDocument();
    expect(dialog.getByRole('button', { name: 'Editar perfil' })).toHaveFocus();
  });

  it('turns the second factor off from "Gerenciar" and shows the new status', async () => {
    const { user, dialog } = await openSettings(SUPPORT_AGENT, {
      'POST /api/membership/auth/2fa/disable': { status: 200, body: {} },
    });
    await user.click(await dialog.findByRole('button', { name: 'Gerenciar' }));
    const twoFactor = within(
      await screen.findByRole('dialog', { name: 'Verificação em duas etapas' }),
    );
    await user.click(
      twoFactor.getByRole('button', { name: 'Desativar verificação em duas etapas' }),
    );
    await user.type(twoFactor.getByLabelText('Senha da conta'), 'segredo');
    await user.click(twoFactor.getByRole('button', { name: 'Desativar' }));
    await user.click(await twoFactor.findByRole('button', { name: 'Concluir' }));
    expect(
      dialog.getByText('Desativada: sua conta entra apenas com a senha ou código de acesso.'),
    ).toBeInTheDocument();
    expect(dialog.getByRole('button', { name: 'Ativar' })).toBeEnabled();
  });
});
