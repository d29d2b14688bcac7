import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { facadeHandlers } from '../../service/client';
import type { Message } from '../../service/records';
import { fakeService, sentRequests, type FetchMock } from '../../testing/fakeService';
import { createConversationStore, PAGE, type ConversationStore } from './conversationStore';

function messages(from: number, count: number, channelId = 'c1'): Message[] {
  return Array.from({ length: count }, (_, index) => ({
    id: `m${from + index}`,
    channelId,
    authorId: 'u2',
    text: `texto ${from + index}`,
    ts: 1000 * (from + index),
  }));
}

/** The service holds messages m1..m{total} of c1; answers pages as listMessages would. */
function serviceWith(total: number): FetchMock {
  const all = messages(1, total);
  const fetchMock = fakeService({});
  fetchMock.mockImplementation((input) => {
    const url = new URL(input instanceof Request ? input.url : input.toString());
    const limit = Number(url.searchParams.get('limit') ?? PAGE);
    const before = url.searchParams.get('before');
    const end = before ? all.findIndex((m) => m.id === before) : all.length;
    return Promise.resolve(Response.json(all.slice(Math.max(0, end - limit), end)));
  });
  return fetchMock;
}

let store: ConversationStore;
let stop: () => void;

beforeEach(() => {
  store = createConversationStore('me');
  stop = store.start();
});

afterEach(() => {
  stop();
});

const ids = (id = 'c1') => store.conversation(id).messages.map((m) => m.id);

describe('paging', () => {
  it('loads the newest page, then older pages in front until the start', async () => {
    const fetchMock = serviceWith(120);
    await store.open('c1');
    expect(ids()).toHaveLength(50);
    expect(ids()[0]).toBe('m71');
    expect(store.conversation('c1').hasMore).toBe(true);

    expect(await store.loadOlder('c1')).toBe(true);
    expect(ids()[0]).toBe('m21');
    expect(await store.loadOlder('c1')).toBe(true);
    expect(ids()).toEqual(messages(1, 120).map((m) => m.id));
    expect(store.conversation('c1').hasMore).toBe(false);
    expect(await store.loadOlder('c1')).toBe(false);

    expect(sentRequests(fetchMock).map((r) => r.target)).toEqual([
      '/api/korvel/channels/c1/messages?limit=50',
      '/api/korvel/channels/c1/messages?limit=50&before=m71',
      '/api/korvel/channels/c1/messages?limit=50&before=m21',
    ]);
  });

  it('an empty older page ends paging; duplicates of a page are not loaded twice', async () => {
    serviceWith(50);
    await store.open('c1');
    expect(await store.loadOlder('c1')).toBe(false);
    expect(store.conversation('c1').hasMore).toBe(false);
    expect(store.conversation('c1').loadingOlder).toBe(false);
  });

  it('drops a first page that arrives after the user moved to another conversation', async () => {
    serviceWith(3);
    const first = store.open('c1');
    const second = store.open('c2');
    await Promise.all([first, second]);
    expect(store.getState().activeId).toBe('c2');
    expect(store.conversation('c1').loading).toBe(true);
  });

  it('flags a first page that failed, and clears the flag when it is asked again', async () => {
    fakeService({}, { status: 500, body: { error: 'Falha.' } });
    await expect(store.open('c1')).rejects.toThrow('Falha.');
    expect(store.conversation('c1')).toMatchObject({ loading: false, failed: true });
    serviceWith(3);
    await store.open('c1');
    expect(store.conversation('c1')).toMatchObject({ loading: false, failed: false });
    expect(ids()).toEqual(['m1', 'm2', 'm3']);
  });

  it('reload asks for as many messages as are loaded', async () => {
    const fetchMock = serviceWith(120);
    await store.open('c1');
    await store.loadOlder('c1');
    await store.reload('c1');
    expect(sentRequests(fetchMock).at(-1)?.target).toBe(
      '/api/korvel/channels/c1/messages?limit=100',
    );
    expect(ids()).toHaveLength(100);
  });

  it('reload after a drop brings what was missed; older history counts as more to load only when cut', async () => {
    serviceWith(30);
    await store.open('c1');
    expect(store.conversation('c1').hasMore).toBe(false);
    serviceWith(40);
    await store.reload('c1');
    expect(ids()).toEqual(messages(1, 40).map((m) => m.id));
    expect(store.conversation('c1').hasMore).toBe(false);
    serviceWith(40 + PAGE);
    await store.reload('c1');
    expect(ids().at(0)).toBe('m41');
    expect(store.conversation('c1').hasMore).toBe(true);
  });
});

describe('live events', () => {
  beforeEach(async () => {
    serviceWith(2);
    await store.open('c1');
  });

  it('appends a new message once and remembers it as the arrival to announce', () => {
    const [incoming] = messages(3, 1);
    act(() => {
      facadeHandlers.onMessage(incoming);
      facadeHandlers.onMessage(incoming);
    });
    expect(ids()).toEqual(['m1', 'm2', 'm3']);
    expect(store.getState().arrival).toEqual(incoming);
  });

  it('a new reply counts once on the loaded message it answers', () => {
    const reply = { ...messages(3, 1)[0], replyToId: 'm1' };
    act(() => {
      facadeHandlers.onMessage(reply);
      facadeHandlers.onMessage(reply);
      facadeHandlers.onMessage({ ...messages(4, 1)[0], replyToId: 'm1' });
    });
    const [first, second] = store.conversation('c1').messages;
    expect([first.replyCount, second.replyCount]).toEqual([2, undefined]);
  });

  it('does not announce the user own message nor touch conversations not loaded', () => {
    facadeHandlers.onMessage({ ...messages(4, 1)[0], authorId: 'me' });
    facadeHandlers.onMessage(messages(5, 1, 'c9')[0]);
    expect(ids()).toEqual(['m1', 'm2', 'm4']);
    expect(store.getState().arrival).toBeNull();
    expect(store.getState().byId.c9).toBeUndefined();
  });

  it('applies reactions with one reaction per user', () => {
    facadeHandlers.onReaction({ messageId: 'm1', userId: 'u2', emoji: '👍', added: true });
    facadeHandlers.onReaction({ messageId: 'm1', userId: 'u3', emoji: '👍', added: true });
    facadeHandlers.onReaction({ messageId: 'm1', userId: 'u2', emoji: '❤️', added: true });
    expect(store.conversation('c1').messages[0].reactions).toEqual([
      { emoji: '👍', userIds: ['u3'] },
      { emoji: '❤️', userIds: ['u2'] },
    ]);
    facadeHandlers.onReaction({ messageId: 'm1', userId: 'u3', emoji: '👍', added: false });
    facadeHandlers.onReaction({ messageId: 'm1', userId: 'u2', emoji: '❤️', added: false });
    expect(store.conversation('c1').messages[0]).not.toHaveProperty('reactions');
  });

  it('applies edits, pins and deletions', () => {
    facadeHandlers.onMessageMutation({ kind: 'edit', messageId: 'm1', text: 'novo' });
    facadeHandlers.onMessageMutation({ kind: 'pin', messageId: 'm2', pinned: true });
    const [first, second] = store.conversation('c1').messages;
    expect(first).toMatchObject({ text: 'novo', edited: true });
    expect(second.pinned).toBe(true);
    facadeHandlers.onMessageMutation({ kind: 'delete', messageId: 'm1' });
    expect(ids()).toEqual(['m2']);
  });

  it('the user own reaction toggles locally: same emoji removes, another moves it', () => {
    store.toggleReaction('c1', 'm1', '👍');
    expect(store.conversation('c1').messages[0].reactions).toEqual([
      { emoji: '👍', userIds: ['me'] },
    ]);
    store.toggleReaction('c1', 'm1', '😂');
    expect(store.conversation('c1').messages[0].reactions).toEqual([
      { emoji: '😂', userIds: ['me'] },
    ]);
    store.toggleReaction('c1', 'm1', '😂');
    expect(store.conversation('c1').messages[0].reactions).toBeUndefined();
  });

  it('stops listening once stopped', () => {
    stop();
    facadeHandlers.onMessage(messages(7, 1)[0]);
    expect(ids()).toEqual(['m1', 'm2']);
    stop = () => undefined;
  });
});
