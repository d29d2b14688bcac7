import { describe, expect, it } from 'vitest';
import type { Message } from '../service/records';
import { channelRecord } from '../testing/records';
import { channelsAfterArrival } from './unreadCounts';

const CONTEXT = { meId: '1', meName: 'Ana Lima', activeChannelId: 'open' };
const LIST = [
  channelRecord('d1', { unread: 2, mentions: 0, lastActivity: 10 }),
  channelRecord('open'),
  channelRecord('other', { unread: 1 }),
];

function arrival(channelId: string, changes: Partial<Message> = {}): Message {
  return { id: 'm', channelId, authorId: '7', text: 'oi', ts: 500, ...changes };
}

const counts = (message: Message) =>
  channelsAfterArrival(LIST, message, CONTEXT).map((c) => [c.id, c.unread, c.mentions]);

describe('channelsAfterArrival', () => {
  it.each<[string, Message, (string | number)[][]]>([
    [
      'another person counts',
      arrival('d1'),
      [
        ['d1', 3, 0],
        ['open', 0, 0],
        ['other', 1, 0],
      ],
    ],
    [
      'a mention of the user counts twice',
      arrival('d1', { text: 'oi @ana lima' }),
      [
        ['d1', 3, 1],
        ['open', 0, 0],
        ['other', 1, 0],
      ],
    ],
    [
      'the open conversation does not count',
      arrival('open'),
      [
        ['d1', 2, 0],
        ['open', 0, 0],
        ['other', 1, 0],
      ],
    ],
    [
      'the user own message does not count',
      arrival('d1', { authorId: '1' }),
      [
        ['d1', 2, 0],
        ['open', 0, 0],
        ['other', 1, 0],
      ],
    ],
    [
      'a system notice does not count',
      arrival('d1', { system: true }),
      [
        ['d1', 2, 0],
        ['open', 0, 0],
        ['other', 1, 0],
      ],
    ],
  ])('%s', (_case, message, expected) => {
    expect(counts(message)).toEqual(expected);
  });

  it('moves the preview and the activity time forward only', () => {
    const [changed] = channelsAfterArrival(LIST, arrival('d1', { ts: 5, text: 'novo' }), CONTEXT);
    expect(changed).toMatchObject({ lastActivity: 10, lastMessagePreview: 'novo' });
  });
});
