import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NetworkError } from '../../service/http';
import type { User } from '../../service/records';
import { fakeService, sentRequests, type FetchMock } from '../../testing/fakeService';
import { fileOfSize, holdUploads } from '../../testing/fakeXhr';
import { Composer, type ComposerProps } from './Composer';
import { DRAFT_SAVE_DELAY_MS } from './useDraft';

const ANA: User = {
  id: '1',
  name: 'Ana Lima',
  initials: 'AL',
  role: 'Coordenadora',
  presence: 'available',
};
const BRUNO: User = { id: '7', name: 'Bruno Costa', initials: 'BC', presence: 'busy' };

let fetchMock: FetchMock;

function routes(draftText = '') {
  fetchMock = fakeService({
    'GET /api/korvel/channels/c1/draft': {
      status: 200,
      body: draftText ? { text: draftText } : null,
    },
    'GET /api/korvel/channels/c2/draft': { status: 200, body: null },
    'POST /api/korvel/channels/c1/draft': { status: 204 },
    'POST /api/korvel/channels/c2/draft': { status: 204 },
    'POST /api/korvel/channels/c1/attachments/sign': {
      status: 200,
      body: { uploadUrl: 'https://blob.test/up', key: 'k1', maxBytes: 104857600 },
    },
    'POST /api/korvel/scheduled-messages': { status: 200, body: {} },
  });
}

async function renderComposer(changes: Partial<ComposerProps> = {}) {
  const onSend = vi.fn<ComposerProps['onSend']>(() => Promise.resolve());
  const props: ComposerProps = {
    channelId: 'c1',
    placeholder: 'Mensagem para Bruno',
    members: [ANA, BRUNO],
    sendOnEnter: true,
    onSend,
    onCancelReply: vi.fn(),
    ...changes,
  };
  const view = render(<Composer {...props} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  const user = userEvent.setup({ delay: null });
  const box = screen.getByRole('textbox', { name: 'Mensagem para Bruno' });
  return { user, box, onSend, view, props };
}

const drafts = () =>
  sentRequests(fetchMock).filter((r) => r.method === 'POST' && r.target.endsWith('/draft'));

beforeEach(() => {
  vi.useFakeTimers();
  routes();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('keys', () => {
  it.each([
    [true, '{Enter}', true, ''],
    [true, '{Shift>}{Enter}{/Shift}', false, 'oi\n'],
    [false, '{Enter}', false, 'oi\n'],
    [false, '{Control>}{Enter}{/Control}', true, ''],
  ])('sendOnEnter %s, %s sends: %s', async (sendOnEnter, keys, sends, left) => {
    const { user, box, onSend } = await renderComposer({ sendOnEnter });
    await user.type(box, 'oi');
    await user.keyboard(keys);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onSend).toHaveBeenCalledTimes(sends ? 1 : 0);
    if (sends) expect(onSend).toHaveBeenCalledWith('oi', undefined, undefined);
    expect(box).toHaveValue(left);
  });

  it('a failed send keeps the text and says why', async () => {
    const { user, box } = await renderComposer({
      onSend: () => Promise.reject(new Error('Sem permissão.')),
    });
    await user.type(box, 'oi{Enter}');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(box).toHaveValue('oi');
    expect(screen.getByText('Sem permissão.')).toBeInTheDocument();
  });
});

describe('attachments', () => {
  it('shows progress, keeps send disabled while uploading, then sends the upload alone', async () => {
    const held = holdUploads();
    const { user, onSend } = await renderComposer();
    await user.upload(screen.getByLabelText('Escolher arquivos'), fileOfSize(2048, 'ata.pdf'));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const send = screen.getByRole('button', { name: 'Enviar' });
    expect(held).toHaveLength(1);
    act(() => held[0].progress(0.42));
    expect(screen.getByText('42%')).toBeInTheDocument();
    expect(screen.getByText('Enviando…')).toBeInTheDocument();
    expect(screen.getByText('Enviando anexos…')).toBeInTheDocument();
    expect(send).toBeDisabled();

    await act(async () => {
      held[0].finish();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByText('2,0 KB')).toBeInTheDocument();
    await user.click(send);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onSend).toHaveBeenCalledWith(
      '',
      [{ key: 'k1', name: 'ata.pdf', contentType: 'application/pdf', size: 2048 }],
      undefined,
    );
    expect(screen.queryByText('ata.pdf')).toBeNull();
  });

  it('refuses a file over 200 MB without a request, and one over the service limit with its text', async () => {
    holdUploads();
    const { user } = await renderComposer();
    await user.upload(screen.getByLabelText('Escolher arquivos'), [
      fileOfSize(201 * 1048576, 'video.mp4', 'video/mp4'),
      fileOfSize(150 * 1048576, 'grande.zip', 'application/zip'),
    ]);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Excede 200 MB')).toBeInTheDocument();
    expect(screen.getByText('Arquivo excede o limite de 100 MB.')).toBeInTheDocument();
    const signs = sentRequests(fetchMock).filter((r) => r.target.endsWith('/sign'));
    expect(signs.map((r) => (r.body as { filename: string }).filename)).toEqual(['grande.zip']);
    expect(screen.getByRole('button', { name: 'Enviar' })).toBeDisabled();
  });

  it('scheduling is refused while any attachment is listed', async () => {
    holdUploads();
    const { user, box } = await renderComposer();
    await user.type(box, 'lembrete');
    await user.upload(
      screen.getByLabelText('Escolher arquivos'),
      fileOfSize(201 * 1048576, 'v.mp4'),
    );
    await user.click(screen.getByRole('button', { name: 'Agendar mensagem' }));
    await user.click(screen.getByRole('button', { name: 'Agendar' }));
    expect(
      screen.getByText('Mensagens com anexos precisam ser enviadas imediatamente.'),
    ).toBeInTheDocument();
    expect(sentRequests(fetchMock).some((r) => r.target === '/api/korvel/scheduled-messages')).toBe(
      false,
    );
  });
});

describe('editing aids', () => {
  it('bold without a selection inserts the word "texto", selected', async () => {
    const { user, box } = await renderComposer();
    await user.click(screen.getByRole('button', { name: 'Negrito' }));
    await act(() => vi.advanceTimersByTimeAsync(20));
    expect(box).toHaveValue('**texto**');
    const element = box as HTMLTextAreaElement;
    expect([element.selectionStart, element.selectionEnd]).toEqual([2, 7]);
  });

  it('the same person mentioned twice appears twice in the text and once in the ids', async () => {
    const { user, onSend } = await renderComposer();
    for (let turn = 0; turn < 2; turn += 1) {
      await user.click(screen.getByRole('button', { name: 'Mencionar' }));
      await user.click(screen.getByRole('button', { name: /Bruno Costa/ }));
    }
    await user.click(screen.getByRole('button', { name: 'Enviar' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onSend).toHaveBeenCalledWith('@Bruno Costa @Bruno Costa', undefined, ['7']);
  });
});

describe('drafts', () => {
  it('loads the saved draft and saves changes 700 ms after the last keystroke', async () => {
    routes('rascunho');
    const { user, box } = await renderComposer();
    expect(box).toHaveValue('rascunho');
    await user.type(box, '!');
    await act(() => vi.advanceTimersByTimeAsync(699));
    expect(drafts()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(drafts().map((r) => r.body)).toEqual([{ text: 'rascunho!' }]);
  });

  it('text typed just before switching conversation is not saved to the old one', async () => {
    const { user, box, view, props } = await renderComposer();
    await user.type(box, 'meio escrito');
    view.rerender(<Composer {...props} channelId="c2" />);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(drafts()).toEqual([]);
    expect(box).toHaveValue('');
  });

  it('empties the draft after a send', async () => {
    const { user, box } = await renderComposer();
    await user.type(box, 'oi{Enter}');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(drafts().map((r) => r.body)).toContainEqual({ text: '' });
  });

  it('a sent reply leaves an empty draft, though the view drops the reply target after it', async () => {
    // As the conversation view does: the reply target goes once the service has the message.
    function Replying() {
      const [target, setTarget] = useState<string | undefined>('m1');
      return (
        <Composer
          channelId="c1"
          placeholder="Mensagem para Bruno"
          members={[]}
          sendOnEnter
          replyToId={target}
          replyingTo={target ? { name: 'Bruno Costa', text: 'Pode revisar?' } : undefined}
          onCancelReply={() => setTarget(undefined)}
          onSend={async () => {
            await new Promise((stored) => setTimeout(stored, 50));
            setTarget(undefined);
          }}
        />
      );
    }
    render(<Replying />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const user = userEvent.setup({ delay: null });
    const box = screen.getByRole('textbox', { name: 'Mensagem para Bruno' });
    await user.type(box, 'Claro{Enter}');
    await act(() => vi.advanceTimersByTimeAsync(100));
    // Long enough for any save the send's aftermath may have started.
    await act(() => vi.advanceTimersByTimeAsync(2 * DRAFT_SAVE_DELAY_MS));
    expect(screen.queryByText('Respondendo a')).toBeNull();
    expect(drafts().map((r) => r.body)).toEqual([{ text: '' }]);
  });
});

describe('without a connection', () => {
  const offline = () =>
    vi.stubGlobal(
      'fetch',
      vi.fn(() => Promise.reject(new TypeError('Failed to fetch'))),
    );

  it('says so in Portuguese, without the address, and keeps the text', async () => {
    const { user, box } = await renderComposer({
      onSend: () =>
        Promise.reject(
          new NetworkError('Não foi possível conectar a http://10.0.0.1/api (Failed to fetch).'),
        ),
    });
    await user.type(box, 'oi{Enter}');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(box).toHaveValue('oi');
    const status = screen.getByRole('status');
    expect(status).toHaveTextContent('Sem conexão com o servidor');
    expect(status.textContent).not.toMatch(/http|fetch/i);
  });

  it('keeps text whose draft could not be saved across conversations until it is sent', async () => {
    const { user, box, view, props } = await renderComposer();
    offline();
    await user.type(box, 'escrito sem rede');
    await act(() => vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS));
    view.rerender(<Composer {...props} channelId="c2" />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(box).toHaveValue('');
    view.rerender(<Composer {...props} channelId="c1" />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(box).toHaveValue('escrito sem rede');

    // Back online, the kept text is saved as the draft, and a send empties both.
    routes();
    view.rerender(<Composer {...props} channelId="c2" />);
    view.rerender(<Composer {...props} channelId="c1" />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(drafts().map((r) => r.body)).toEqual([{ text: 'escrito sem rede' }]);
    await user.type(box, '{Enter}');
    await act(() => vi.advanceTimersByTimeAsync(0));
    view.rerender(<Composer {...props} channelId="c2" />);
    view.rerender(<Composer {...props} channelId="c1" />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(box).toHaveValue('');
  });
});
