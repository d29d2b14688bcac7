export interface EmojiEntry {
  slug: string;
  name: string;
  data: unknown;
}

/** Finds every animated-emoji token and captures its slug. */
export const EMOJI_TOKEN_RE = /\[anim:([a-z0-9-]+)\]/g;

const JSON_SUFFIX = /\.json$/i;

function baseName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

export function emojiSlugOf(fileName: string): string {
  return fileName
    .replace(JSON_SUFFIX, '')
    .trim()
    .toLowerCase()
    .replace(/\s+/g, '-')
    .replace(/-+/g, '-')
    .replace(/^-|-$/g, '');
}

export function emojiNameOf(fileName: string): string {
  return fileName.replace(JSON_SUFFIX, '').trim().replace(/\s+/g, ' ');
}

/** Slug → entry; a later file with an equal slug replaces an earlier one. */
export function buildEmojiCatalog(files: Record<string, unknown>): Map<string, EmojiEntry> {
  const catalog = new Map<string, EmojiEntry>();
  for (const [path, data] of Object.entries(files)) {
    const file = baseName(path);
    catalog.set(emojiSlugOf(file), { slug: emojiSlugOf(file), name: emojiNameOf(file), data });
  }
  return catalog;
}

export const EMOJI_CATALOG = buildEmojiCatalog(
  import.meta.glob<unknown>('../../assets/emoji/*.json', { eager: true, import: 'default' }),
);

export const ANIMATED_EMOJIS: EmojiEntry[] = [...EMOJI_CATALOG.values()].sort((a, b) =>
  a.name.localeCompare(b.name),
);

export function emojiToken(slug: string): string {
  return `[anim:${slug}]`;
}

/** A text with its tokens made readable, for places that show text plain. */
export function tokenToText(
  text: string | undefined,
  catalog: Map<string, EmojiEntry> = EMOJI_CATALOG,
): string {
  if (!text) return '';
  return text.replace(EMOJI_TOKEN_RE, (_token, slug: string) => {
    const entry = catalog.get(slug);
    return entry ? `😊 ${entry.name}` : '😊 emoji';
  });
}

export function isEmojiOnly(text: string): { only: boolean; count: number } {
  const trimmed = text.trim();
  if (!trimmed) return { only: false, count: 0 };
  const count = [...trimmed.matchAll(EMOJI_TOKEN_RE)].length;
  const rest = trimmed.replace(EMOJI_TOKEN_RE, '').trim();
  return { only: count > 0 && rest === '', count };
}

/** Pixel size of animated emoji in a bubble: large when they are all the bubble holds. */
export function emojiSizeFor(text: string, hasAttachments: boolean): number {
  const { only, count } = isEmojiOnly(text);
  if (!only || hasAttachments) return 22;
  if (count === 1) return 72;
  if (count <= 3) return 52;
  return 36;
}
