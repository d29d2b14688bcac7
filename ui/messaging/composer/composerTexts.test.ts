import { describe, expect, it } from 'vitest';
import { humanSize } from './humanSize';
import { scheduleProblem } from './ScheduleBox';
import { insertAt, wrapSelection } from './textEdits';
import { recordedTime } from './useVoiceRecorder';

describe('humanSize', () => {
  it.each([
    [0, '0 B'],
    [500, '500 B'],
    [1023, '1023 B'],
    [1536, '1,5 KB'],
    [10240, '10 KB'],
    [209715200, '200 MB'],
    [5 * 1024 ** 4, '5120 GB'],
  ])('%i bytes', (bytes, text) => {
    expect(humanSize(bytes)).toBe(text);
  });
});

describe('text edits', () => {
  it('wraps a selection and keeps the inside selected', () => {
    expect(wrapSelection('diga oi já', 5, 7, '`')).toEqual({
      text: 'diga `oi` já',
      selectionStart: 6,
      selectionEnd: 8,
    });
  });

  it('replaces the selection with an emoji and puts the caret after it', () => {
    expect(insertAt('ab cd', 1, 4, '🎉')).toEqual({
      text: 'a🎉d',
      selectionStart: 3,
      selectionEnd: 3,
    });
  });
});

describe('scheduling rules', () => {
  const NOW = 1_000_000;
  it.each<[string, string, number, boolean, string | null]>([
    ['valid', 'oi', NOW + 60_000, false, null],
    [
      'attachment first',
      'oi',
      NOW + 60_000,
      true,
      'Mensagens com anexos precisam ser enviadas imediatamente.',
    ],
    ['blank text', '  ', NOW + 60_000, false, 'Escolha uma data futura e escreva a mensagem.'],
    ['past time', 'oi', NOW - 1, false, 'Escolha uma data futura e escreva a mensagem.'],
    ['invalid time', 'oi', Number.NaN, false, 'Escolha uma data futura e escreva a mensagem.'],
  ])('%s', (_case, text, when, pending, problem) => {
    expect(scheduleProblem(text, when, pending, NOW)).toBe(problem);
  });
});

it('voice note time reads minutes and two-digit seconds', () => {
  expect([7, 65, 600].map(recordedTime)).toEqual(['0:07', '1:05', '10:00']);
});
