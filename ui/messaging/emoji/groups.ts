import { ANIMATED_EMOJIS, type EmojiEntry } from './catalog';

export interface EmojiGroup {
  label: string;
  entries: EmojiEntry[];
}

export const RULES: readonly { label: string; pattern: RegExp }[] = [
  {
    label: 'Rostos',
    pattern:
      /grinning|neutral|relieved|sleeping|anguished|confounded|crossed out|crying|diagonal mouth|expressionless|tongue|mask|open mouth|sunglasses|tears of joy|tired|frowning|swap moods|angry|winking|poker|squinting|incognito|hide|heart eyes|happy(?!\s*heart)/i,
  },
  { label: 'Gestos', pattern: /clap|thumb|pointing|waving|like|dislike|disallow|drag/i },
  { label: 'Corações', pattern: /heart|arrows in/i },
  {
    label: 'Comemoração',
    pattern:
      /party|partying|balloon|cake|gift|celebration|cheers|christmas|candy|firework|graduat|medal|rank|star|badge|angel|bulb|mug/i,
  },
  {
    label: 'Comida e bebida',
    pattern:
      /burger|pizza|egg|carrot|meat|potato|rice|sandwich|hotdog|knife|fork|dining|drink|\bcup\b|apple|fruit/i,
  },
  { label: 'Clima', pattern: /cloud|moon|rainbow|sunset|sunny|rain|snow|wind|flash/i },
  {
    label: 'Foto e dispositivos',
    pattern:
      /camera|focus frame|hdr|\bfx\b|360|image|retouch|barcode|face id|\bpc\b|notebook|scan|battery|charge|empty|low|focus/i,
  },
  {
    label: 'Dinheiro e compras',
    pattern: /dollar|money|coins|discount|shopping|basket|warranty|scale/i,
  },
  { label: 'Transporte', pattern: /bike|bus|rocket|helicopter|\bcar\b/i },
];

const OTHERS = 'Outros';

/** Each entry under the first rule matching its name, else "Outros"; empty groups left out. */
export function groupEmojis(entries: readonly EmojiEntry[]): EmojiGroup[] {
  const groups: EmojiGroup[] = [...RULES.map((rule) => rule.label), OTHERS].map((label) => ({
    label,
    entries: [],
  }));
  for (const entry of entries) {
    const index = RULES.findIndex((rule) => rule.pattern.test(entry.name));
    groups[index < 0 ? RULES.length : index].entries.push(entry);
  }
  return groups.filter((group) => group.entries.length > 0);
}

export const GROUPS = groupEmojis(ANIMATED_EMOJIS);
