import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { sentRequests } from '../../testing/fakeService';
import { ANA, renderInWorkspace } from '../../testing/workspace';
import { AvatarHoverCard } from './AvatarHoverCard';

const BRUNO = {
  id: '7',
  name: 'Bruno Costa',
  email: 'bruno@demo.korvel.test',
  company: 'Lumora',
  presence: 'busy',
  reports: [],
};

afterEach(() => vi.useRealTimers());

function renderCard(userId = '7') {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  return renderInWorkspace(
    <AvatarHoverCard userId={userId}>
      <span>foto</span>
    </AvatarHoverCard>,
    {
      'GET /api/korvel/users/7': { status: 200, body: BRUNO },
      'GET /api/korvel/users/1': { status: 200, body: { ...ANA, reports: [] } },
      'POST /api/korvel/channels/dm': { status: 200, body: { id: 'd7' } },
      'POST /api/korvel/channels/d7/messages': { status: 200, body: { id: 'm1' } },
    },
  );
}

function hoverFor(ms: number) {
  fireEvent.mouseEnter(screen.getByText('foto'));
  act(() => void vi.advanceTimersByTime(ms));
}

describe('the hover card', () => {
  it('opens after 350 ms and stays while the pointer crosses over to it', async () => {
    renderCard();
    hoverFor(349);
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    const card = await screen.findByRole('dialog', { name: 'Cartão da pessoa' });
    expect(await screen.findByText('Bruno Costa')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Sem telefone/ })).toBeDisabled();

    fireEvent.mouseLeave(screen.getByText('foto'));
    act(() => void vi.advanceTimersByTime(150));
    fireEvent.mouseEnter(card);
    act(() => void vi.advanceTimersByTime(500));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.mouseLeave(card);
    act(() => void vi.advanceTimersByTime(160));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('sends a quick message and confirms it in the placeholder for a while', async () => {
    const { user, fetchMock } = renderCard();
    hoverFor(350);
    // A loaded machine may take longer than the default second to show the card.
    const patience = { timeout: 5000 };
    const input = await screen.findByPlaceholderText('Enviar uma mensagem rápida', {}, patience);
    await user.type(input, '  Oi!  {Enter}');
    expect(await screen.findByPlaceholderText('Mensagem enviada ✓', {}, patience)).toHaveValue('');
    const sent = sentRequests(fetchMock).find((r) => r.target.endsWith('/d7/messages'));
    expect(sent?.body).toMatchObject({ text: 'Oi!' });
    act(() => void vi.advanceTimersByTime(2200));
    expect(screen.getByPlaceholderText('Enviar uma mensagem rápida')).toBeInTheDocument();
  });

  it('offers neither a conversation nor a quick message on the user’s own card', async () => {
    renderCard('1');
    hoverFor(350);
    expect(await screen.findByText('Ana Lima (Você)')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Conversar/ })).toBeNull();
    expect(screen.queryByPlaceholderText('Enviar uma mensagem rápida')).toBeNull();
  });
});
