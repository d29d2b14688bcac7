import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { Message, User } from '../../service/records';
import { MessageItem, type MessageActions, type MessageItemProps } from './MessageItem';
import { linkCardOf } from './SmartLinkCard';

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: { loadAnimation: () => ({ addEventListener: vi.fn(), destroy: vi.fn() }) },
}));

const BRUNO: User = { id: '7', name: 'Bruno Costa', presence: 'available' };
const TS = new Date(2026, 5, 23, 9, 5).getTime();

function actions(): MessageActions {
  return {
    onReact: vi.fn(),
    onReply: vi.fn(),
    onEdit: vi.fn(),
    onForward: vi.fn(),
    onTogglePin: vi.fn(),
    onMarkUnread: vi.fn(),
    onSave: vi.fn(),
    onCreateTask: vi.fn(),
    onDelete: vi.fn(),
    onReport: vi.fn(),
  };
}

function renderItem(msg: Partial<Message>, props: Partial<MessageItemProps> = {}) {
  const handlers = actions();
  const full: Message = { id: 'm1', channelId: 'c', authorId: '7', text: 'oi', ts: TS, ...msg };
  render(
    <MessageItem
      msg={full}
      author={BRUNO}
      mine={full.authorId === '1'}
      meId="1"
      actions={handlers}
      {...props}
    />,
  );
  return { handlers, user: userEvent.setup() };
}

const menuLabels = () =>
  within(screen.getByRole('menu', { name: 'Ações' }))
    .getAllByRole('menuitem')
    .map((item) => item.textContent);

describe('MessageItem', () => {
  it('is read as author, text and time, in that order', () => {
    renderItem({ text: '**Oi** [anim:balloon-2]' });
    expect(screen.getByRole('article')).toHaveAccessibleName(
      'Bruno Costa, **Oi** 😊 Balloon -2, 09:05',
    );
  });

  it('offers the actions of another person message in order', async () => {
    const { user } = renderItem({});
    await user.click(screen.getByRole('button', { name: 'Mais' }));
    expect(menuLabels()).toEqual([
      'Responder',
      'Encaminhar',
      'Salvar para depois',
      'Criar tarefa',
      'Fixar no chat',
      'Marcar conversa como não lida',
      'Relatar esta mensagem',
    ]);
  });

  it('offers editing and deletion on the user own message, and no reply', async () => {
    const { user } = renderItem({ authorId: '1', pinned: true });
    expect(screen.queryByRole('button', { name: 'Responder' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Mais' }));
    expect(menuLabels()).toEqual([
      'Encaminhar',
      'Salvar para depois',
      'Criar tarefa',
      'Desafixar do chat',
      'Editar',
      'Marcar conversa como não lida',
      'Excluir mensagem',
    ]);
  });

  it('an edit that only adds blanks at the ends changes nothing; a real one is reported trimmed', async () => {
    const { user, handlers } = renderItem({ authorId: '1', text: 'oi' });
    await user.click(screen.getByRole('button', { name: 'Mais' }));
    await user.click(screen.getByRole('menuitem', { name: 'Editar' }));
    const box = screen.getByRole('textbox', { name: 'Editar mensagem' });
    await user.type(box, '   {Enter}');
    expect(handlers.onEdit).not.toHaveBeenCalled();
    expect(screen.queryByRole('textbox', { name: 'Editar mensagem' })).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Mais' }));
    await user.click(screen.getByRole('menuitem', { name: 'Editar' }));
    await user.type(
      screen.getByRole('textbox', { name: 'Editar mensagem' }),
      ' tudo bem?  {Enter}',
    );
    expect(handlers.onEdit).toHaveBeenCalledWith('oi tudo bem?');
  });

  it('a grouped message shows its time line only when edited', () => {
    renderItem({ id: 'plain' }, { grouped: true, showTime: false });
    renderItem({ id: 'edited', edited: true }, { grouped: true, showTime: false });
    const [plain, edited] = screen.getAllByRole('article');
    expect(within(plain).queryByText('editado')).toBeNull();
    expect(within(edited).getByText('editado')).toBeVisible();
  });

  it('draws a voice message as an audio player and other files as tiles', () => {
    renderItem({
      text: '',
      attachments: [
        { id: 'a', kind: 'doc', name: 'audio_1.webm', url: 'https://f/a.webm' },
        { id: 'b', kind: 'pdf', name: 'Ata.pdf', ext: 'pdf', size: '1,8 MB', url: 'https://f/b' },
      ],
    });
    expect(document.querySelector('audio')).toHaveAttribute('src', 'https://f/a.webm');
    expect(screen.getByText('Ata.pdf')).toBeInTheDocument();
    expect(screen.getByText('1,8 MB')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Baixar Ata.pdf' })).toHaveAttribute(
      'href',
      'https://f/b',
    );
  });

  it('a system notice is plain text with no actions', () => {
    renderItem({ system: true, text: 'Bruno entrou no canal' });
    expect(screen.getByText('Bruno entrou no canal')).toBeInTheDocument();
    expect(screen.queryAllByRole('button')).toEqual([]);
  });

  it('reactions show counts, mark the user own, and report clicks', async () => {
    const { user, handlers } = renderItem({
      reactions: [
        { emoji: '👍', userIds: ['1', '7'] },
        { emoji: '😂', userIds: ['7'] },
      ],
    });
    const own = screen.getByRole('button', { name: '👍 2' });
    expect(own).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: '😂 1' })).toHaveAttribute('aria-pressed', 'false');
    await user.click(own);
    expect(handlers.onReact).toHaveBeenCalledWith('👍');
  });

  it('shows three link cards for four addresses with one repeated', () => {
    renderItem({
      text: 'https://a.com/x https://b.com https://a.com/x https://c.com/d https://d.com',
    });
    expect(screen.getAllByRole('link').map((link) => link.getAttribute('href'))).toEqual([
      'https://a.com/x',
      'https://b.com',
      'https://c.com/d',
    ]);
  });
});

describe('linkCardOf', () => {
  it.each([
    ['https://www.exemplo.com.br/', { host: 'exemplo.com.br', line: 'Abrir link' }],
    ['https://x.org/caf%C3%A9/menu', { host: 'x.org', line: '/café/menu' }],
    ['https://x.org/%E0%A4%A', null],
    ['https://', null],
  ])('%s', (url, card) => {
    expect(linkCardOf(url)).toEqual(card);
  });

  it('cuts long paths to 90 characters', () => {
    expect(linkCardOf(`https://x.org/${'p'.repeat(200)}`)?.line).toHaveLength(90);
  });
});
