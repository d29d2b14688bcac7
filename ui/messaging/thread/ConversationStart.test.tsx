import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Channel } from '../../service/records';
import { channelRecord } from '../../testing/records';
import { ConversationStart } from './ConversationStart';

const GREETING = 'Este é o começo do canal. Diga olá! 👋';

describe('ConversationStart', () => {
  it.each<[string, Partial<Channel>, string]>([
    ['a channel with a topic shows it', { type: 'channel', topic: 'Lançamentos' }, 'Lançamentos'],
    ['a channel with a blank topic greets', { type: 'channel', topic: '' }, GREETING],
    [
      'a group without a topic greets as a group',
      { type: 'group' },
      'Este é o começo do grupo. Diga olá! 👋',
    ],
    ['a group with a topic shows it', { type: 'group', topic: 'Baile' }, 'Baile'],
  ])('%s', (_, changes, text) => {
    render(<ConversationStart channel={channelRecord('c1', { name: 'geral', ...changes })} />);
    expect(screen.getByRole('heading', { name: 'geral' })).toBeVisible();
    expect(screen.getByText(text)).toBeVisible();
  });

  it('a direct conversation names the other person by first name', () => {
    const bruno = { id: '7', name: 'Bruno Costa', presence: 'available' as const };
    render(<ConversationStart channel={channelRecord('d1')} other={bruno} />);
    expect(screen.getByText('Este é o começo da sua conversa com Bruno.')).toBeVisible();
  });
});
