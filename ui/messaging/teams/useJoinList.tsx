import { useEffect, useState, type ReactNode } from 'react';
import { failureText } from './identity';

interface Texts {
  /** Shown when the list cannot be read. */
  loadFailure: string;
  /** Shown when joining fails. */
  joinFailure: string;
}

/**
 * What a "join one of these" dialog shares: the list read once on opening, and joining one entry at a time
 * (every button waits while one is joined); a success hands over to `onJoined`, a failure re-enables them.
 */
export function useJoinList<T>(
  load: () => Promise<T[]>,
  join: (id: string) => Promise<void>,
  onJoined: () => void,
  texts: Texts,
) {
  const [items, setItems] = useState<T[] | null>(null);
  const [joining, setJoining] = useState<string | null>(null);
  const [error, setError] = useState('');

  useEffect(() => {
    let current = true;
    load()
      .then((found) => {
        if (current) setItems(found);
      })
      .catch((failure: unknown) => {
        if (!current) return;
        setItems([]);
        setError(failureText(failure, texts.loadFailure));
      });
    return () => {
      current = false;
    };
    // Read once, when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const choose = async (id: string) => {
    setJoining(id);
    setError('');
    try {
      await join(id);
      onJoined();
    } catch (failure) {
      setError(failureText(failure, texts.joinFailure));
      setJoining(null);
    }
  };

  return { items, joining, error, choose };
}

interface RowProps {
  glyph: ReactNode;
  name: string;
  detail: string;
  /** The button's text while nothing is being joined. */
  label: string;
  /** Set while this entry is joined; the others are disabled then. */
  joining: boolean;
  disabled: boolean;
  onJoin: () => void;
}

/** One entry of a join dialog: its glyph, name and details, and the button that joins it. */
export function JoinRow({ glyph, name, detail, label, joining, disabled, onJoin }: RowProps) {
  return (
    <li>
      {glyph}
      <span className="kit-person-text">
        <strong>{name}</strong>
        <span className="kit-muted">{detail}</span>
      </span>
      <button type="button" className="kit-button" disabled={disabled} onClick={onJoin}>
        {joining ? 'Entrando…' : label}
      </button>
    </li>
  );
}
