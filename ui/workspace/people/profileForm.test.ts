import { describe, expect, it } from 'vitest';
import {
  avatarProblem,
  canSave,
  MAX_AVATAR_BYTES,
  previewName,
  profileChanges,
  profileFormOf,
  splitName,
} from './profileForm';

describe('splitName', () => {
  it.each([
    ['  Ana   Maria  de Souza ', 'Ana', 'Maria de Souza'],
    ['Ana', 'Ana', ''],
    ['   ', '', ''],
  ])('"%s" → "%s" + "%s"', (name, first, last) => {
    expect(splitName(name)).toEqual({ first, last });
  });
});

describe('the profile form', () => {
  const start = profileFormOf({ id: '1', name: 'Ana Lima', presence: 'available' });

  it.each([
    ['nothing changed', { firstName: 'Ana', lastName: 'Lima', phone: '' }, false, false],
    ['only blanks added', { firstName: ' Ana ', lastName: 'Lima ', phone: '  ' }, false, false],
    ['only the phone', { firstName: 'Ana', lastName: 'Lima', phone: '11 9999' }, false, true],
    ['the last name cleared', { firstName: 'Ana', lastName: '', phone: '' }, false, true],
    ['a blank first name', { firstName: '  ', lastName: 'Souza', phone: '' }, false, false],
    ['while saving', { firstName: 'Bia', lastName: 'Lima', phone: '' }, true, false],
  ])('with %s, "Salvar" enabled is %s', (_case, form, saving, enabled) => {
    expect(canSave(start, form, saving)).toBe(enabled);
  });

  it('sends trimmed names and leaves out an empty phone', () => {
    expect(profileChanges({ firstName: ' Ana ', lastName: ' Maria Lima', phone: '  ' })).toEqual({
      firstName: 'Ana',
      lastName: 'Maria Lima',
    });
    expect(profileChanges({ firstName: 'Ana', lastName: '', phone: ' 11 9 ' })).toEqual({
      firstName: 'Ana',
      lastName: '',
      phone: '11 9',
    });
  });

  it('previews the typed name, or the current one when both fields are blank', () => {
    expect(previewName({ firstName: ' Bia ', lastName: '', phone: '' }, 'Ana Lima')).toBe('Bia');
    expect(previewName({ firstName: ' ', lastName: ' ', phone: '' }, 'Ana Lima')).toBe('Ana Lima');
  });
});

describe('avatarProblem', () => {
  it.each([
    ['a PNG at the limit', 'image/png', MAX_AVATAR_BYTES, null],
    [
      'a JPEG one byte over',
      'image/jpeg',
      MAX_AVATAR_BYTES + 1,
      'A imagem deve ter no máximo 10 MB.',
    ],
    ['a PDF', 'application/pdf', 10, 'Selecione um arquivo de imagem.'],
    ['a file of unknown type', '', 10, 'Selecione um arquivo de imagem.'],
  ])('%s', (_case, type, size, problem) => {
    expect(avatarProblem({ type, size })).toBe(problem);
  });
});
