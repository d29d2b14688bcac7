import { describe, expect, it } from 'vitest';
import type { Message } from '../../service/records';
import { groupMessages } from './groupMessages';

const NOW = new Date(2026, 5, 23, 10, 0, 0).getTime();
const at = (h: number, m: number, s = 0, dayOffset = 0) =>
  new Date(2026, 5, 23 + dayOffset, h, m, s).getTime();

let counter = 0;
function message(authorId: string, ts: number, changes: Partial<Message> = {}): Message {
  counter += 1;
  return { id: `m${counter}`, channelId: 'c', authorId, text: 't', ts, ...changes };
}

const flags = (messages: Message[]) =>
  groupMessages(messages, NOW).flatMap((day) =>
    day.items.map((item) => [item.grouped, item.showTime]),
  );

describe('groupMessages', () => {
  it.each<[string, Message[], boolean[][]]>([
    [
      '4 min 59 s apart groups, 5 min does not',
      [message('a', at(9, 0)), message('a', at(9, 4, 59)), message('a', at(9, 9, 59))],
      [
        [false, true],
        [true, true],
        [false, true],
      ],
    ],
    [
      'a system notice breaks the run',
      [message('a', at(9, 0)), message('s', at(9, 1), { system: true }), message('a', at(9, 2))],
      [
        [false, true],
        [false, true],
        [false, true],
      ],
    ],
    [
      'same minute hides the time line, the next minute shows it',
      [message('a', at(9, 0, 1)), message('a', at(9, 0, 50)), message('a', at(9, 1, 5))],
      [
        [false, true],
        [true, false],
        [true, true],
      ],
    ],
    [
      'another author starts a new run',
      [message('a', at(9, 0)), message('b', at(9, 0, 10))],
      [
        [false, true],
        [false, true],
      ],
    ],
  ])('%s', (_case, messages, expected) => {
    expect(flags(messages)).toEqual(expected);
  });

  it('splits at midnight into "Ontem" and "Hoje" and forgets the previous message', () => {
    const days = groupMessages(
      [message('a', at(23, 58, 0, -1)), message('a', at(0, 1, 0)), message('a', at(0, 2, 0))],
      NOW,
    );
    expect(days.map((day) => day.label)).toEqual(['Ontem', 'Hoje']);
    expect(days[1].items.map((item) => item.grouped)).toEqual([false, true]);
  });

  it('labels older days with the weekday and date', () => {
    const [day] = groupMessages([message('a', at(9, 0, 0, -7))], NOW);
    expect(day.label).toBe('Terça-feira, 16 de junho');
  });
});
