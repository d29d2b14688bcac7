import { describe, expect, it } from 'vitest';
import type { Message } from '../../service/records';
import { channelRecord } from '../../testing/records';
import { conversationFiles, kindCounts } from './channelFiles';
import { deliveryStatus, searchMessages, tokenToTaskTitle, typingLine } from './threadTexts';

const message = (changes: Partial<Message>): Message => ({
  id: 'm',
  channelId: 'c',
  authorId: '1',
  text: '',
  ts: 100,
  ...changes,
});

describe('tokenToTaskTitle', () => {
  it.each([
    ['[anim:party] **Revisar** `contrato` #urgente', 'Revisar contrato urgente'],
    ['[anim:party] ** ', 'Nova tarefa'],
    ['a'.repeat(72), 'a'.repeat(72)],
    ['b'.repeat(73), `${'b'.repeat(69)}...`],
  ])('%j', (text, title) => {
    expect(tokenToTaskTitle(text)).toBe(title);
  });
});

describe('typingLine', () => {
  it.each<[string[], string | null]>([
    [[], null],
    [['Bruno Costa'], 'Bruno está digitando…'],
    [['Bruno Costa', 'Camila Ferreira'], 'Bruno e Camila estão digitando…'],
    [['A', 'B', 'C'], 'Várias pessoas estão digitando…'],
    // A name that reverses what follows it is kept to itself.
    [['\u202eonurB Costa'], '\u2068\u202eonurB\u2069 está digitando…'],
  ])('%j', (names, line) => {
    expect(typingLine(names)).toBe(line);
  });
});

describe('deliveryStatus', () => {
  const group = channelRecord('g', { type: 'group', memberIds: ['1', '2', '3'] });
  it.each<[string, Message, Record<string, number>, string | undefined]>([
    ['every other member read it', message({}), { '2': 100, '3': 150 }, 'read'],
    ['one member behind', message({}), { '2': 100, '3': 99 }, 'sent'],
    ['no reads yet', message({}), {}, 'sent'],
    ['system notices carry none', message({ system: true }), { '2': 999, '3': 999 }, undefined],
  ])('%s', (_case, msg, reads, status) => {
    expect(deliveryStatus(msg, group, '1', reads)).toBe(status);
  });

  it('personal notes carry none', () => {
    expect(
      deliveryStatus(message({}), channelRecord('n', { memberIds: ['1'] }), '1', {}),
    ).toBeUndefined();
  });
});

it('in-conversation search ignores case and blanks around the text, and system notices', () => {
  const list = [
    message({ id: 'a', text: 'Reunião às 10' }),
    message({ id: 'b', text: 'reunião marcada', system: true }),
    message({ id: 'c', text: 'outra coisa' }),
  ];
  expect(searchMessages(list, '  REUNIÃO ').map((m) => m.id)).toEqual(['a']);
  expect(searchMessages(list, '   ')).toHaveLength(3);
});

it('conversation files: links left out, newest first, a voice note counted as video', () => {
  const files = conversationFiles([
    message({ ts: 1, attachments: [{ id: 'x', kind: 'doc', name: 'audio_1.webm' }] }),
    message({
      ts: 2,
      attachments: [
        { id: 'y', kind: 'image', name: 'foto.png', url: 'https://f/1' },
        { id: 'z', kind: 'link', name: 'site' },
      ],
    }),
    message({ ts: 3, attachments: [{ id: 'w', kind: 'doc', name: 'Ata', ext: 'PDF' }] }),
  ]);
  expect(files.map((file) => [file.attachment.id, file.kind])).toEqual([
    ['w', 'pdf'],
    ['y', 'image'],
    ['x', 'video'],
  ]);
  expect(kindCounts(files)).toEqual([
    { kind: 'image', count: 1 },
    { kind: 'pdf', count: 1 },
    { kind: 'video', count: 1 },
  ]);
});
