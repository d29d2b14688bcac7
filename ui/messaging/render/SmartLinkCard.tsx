import { Globe } from 'lucide-react';

const PATH_LIMIT = 90;

/** What the card shows of an address; null when it cannot be read. */
export function linkCardOf(url: string): { host: string; line: string } | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  const host = parsed.hostname.replace(/^www\./, '');
  if (parsed.pathname === '/') return { host, line: 'Abrir link' };
  try {
    return { host, line: decodeURIComponent(parsed.pathname).slice(0, PATH_LIMIT) };
  } catch {
    return null;
  }
}

export function SmartLinkCard({ url }: { url: string }) {
  const card = linkCardOf(url);
  if (!card) return null;
  return (
    <a className="msg-link-card" href={url} target="_blank" rel="noopener noreferrer">
      <Globe size={18} aria-hidden="true" />
      <span>
        <strong>{card.host}</strong>
        <span className="kit-muted">{card.line}</span>
      </span>
    </a>
  );
}
