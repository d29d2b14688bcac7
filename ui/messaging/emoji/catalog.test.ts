import { describe, expect, it } from 'vitest';
import {
  ANIMATED_EMOJIS,
  buildEmojiCatalog,
  EMOJI_CATALOG,
  emojiNameOf,
  emojiSizeFor,
  emojiSlugOf,
  emojiToken,
  isEmojiOnly,
  tokenToText,
} from './catalog';
import { groupEmojis, GROUPS, RULES } from './groups';
import { ALIAS, CATALOG, iconKeyOf, resolveIcon } from './iconCatalog';

describe('slugs and names of packaged files', () => {
  it.each([
    ['30 Waving hand .json', '30-waving-hand', '30 Waving hand'],
    ['Balloon -2.json', 'balloon-2', 'Balloon -2'],
    ['  --Odd   Name--.JSON', 'odd-name', '--Odd Name--'],
  ])('%s', (file, slug, name) => {
    expect(emojiSlugOf(file)).toBe(slug);
    expect(emojiNameOf(file)).toBe(name);
  });

  it('keys icons without collapsing dashes', () => {
    expect(iconKeyOf('Loading Circle 4 .json')).toBe('loading-circle-4');
    expect(iconKeyOf('a -- b.json')).toBe('a----b');
  });

  it('lets a later file replace an earlier one with the same slug', () => {
    const catalog = buildEmojiCatalog({ 'x/Wave.json': 1, 'x/wave .json': 2 });
    expect(catalog.get('wave')?.data).toBe(2);
  });
});

describe('tokens', () => {
  it('reads tokens as text, unknown ones as a generic emoji', () => {
    expect(tokenToText(`oi ${emojiToken('balloon-2')} e [anim:nao-existe]`)).toBe(
      'oi 😊 Balloon -2 e 😊 emoji',
    );
    expect(tokenToText(undefined)).toBe('');
  });

  it.each<[string, boolean, number]>([
    ['  [anim:a] [anim:b]  ', true, 2],
    ['[anim:a] oi', false, 1],
    ['   ', false, 0],
    ['oi', false, 0],
  ])('isEmojiOnly(%j)', (text, only, count) => {
    expect(isEmojiOnly(text)).toEqual({ only, count });
  });

  it.each<[string, boolean, number]>([
    ['[anim:a]', false, 72],
    ['[anim:a] [anim:b] [anim:c]', false, 52],
    ['[anim:a][anim:b]', false, 52],
    ['[anim:a][anim:b][anim:c][anim:d]', false, 36],
    ['[anim:a] [anim:b] [anim:c]', true, 22],
    ['[anim:a] ok', false, 22],
  ])('bubble emoji size of %j (attachment %s)', (text, attached, size) => {
    expect(emojiSizeFor(text, attached)).toBe(size);
  });
});

describe('picker groups', () => {
  const entry = (name: string) => ({ slug: emojiSlugOf(name), name, data: null });
  const groupOf = (name: string) =>
    groupEmojis([entry(name)]).find((group) => group.entries.length > 0)?.label;

  it.each([
    ['Happy face', 'Rostos'],
    ['Happy heart', 'Corações'],
    ['Happy  heart', 'Corações'],
    ['Blowing a Kiss', 'Foto e dispositivos'],
    ['Hot cup', 'Comida e bebida'],
    ['Cupcake', 'Comemoração'],
    ['Red car', 'Transporte'],
    ['Scary', 'Outros'],
    ['Camera flash', 'Clima'],
  ])('%s goes to %s', (name, label) => {
    expect(groupOf(name)).toBe(label);
  });

  it('leaves empty groups out and keeps the rule order', () => {
    expect(groupEmojis([entry('Rocket'), entry('Grinning')]).map((g) => g.label)).toEqual([
      'Rostos',
      'Transporte',
    ]);
  });

  it('the packaged set fills every group and sorts by name', () => {
    expect(GROUPS.map((group) => group.label)).toEqual([...RULES.map((r) => r.label), 'Outros']);
    const names = ANIMATED_EMOJIS.map((e) => e.name);
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b)));
    expect(EMOJI_CATALOG.get('30-waving-hand')?.name).toBe('30 Waving hand');
  });

  it('every icon alias resolves to a packaged icon', () => {
    for (const [alias, key] of Object.entries(ALIAS)) {
      expect(CATALOG.has(key), `${alias} → ${key}`).toBe(true);
      expect(resolveIcon(` ${alias.toUpperCase()} `)).toBe(CATALOG.get(key));
    }
    expect(resolveIcon('nao-existe')).toBeUndefined();
  });
});
