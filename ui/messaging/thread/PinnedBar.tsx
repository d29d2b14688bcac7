import { Pin, PinOff } from 'lucide-react';
import { useState } from 'react';
import type { Message } from '../../service/records';
import { tokenToText } from '../emoji/catalog';

interface Props {
  pinned: Message[];
  authorOf: (message: Message) => string;
  onJump: (messageId: string) => void;
  onUnpin: (message: Message) => void;
}

/** One pinned message at a time; clicking steps to the next and jumps to it. */
export function PinnedBar({ pinned, authorOf, onJump, onUnpin }: Props) {
  const [position, setPosition] = useState(0);
  if (pinned.length === 0) return null;
  const index = position % pinned.length;
  const shown = pinned[index];
  const several = pinned.length > 1;

  const advance = () => {
    const next = several ? (index + 1) % pinned.length : index;
    setPosition(next);
    onJump(pinned[next].id);
  };

  return (
    <div className="msg-pinned-bar">
      <Pin size={14} aria-hidden="true" />
      <button
        type="button"
        className="msg-pinned-body"
        title="Ir para a mensagem fixada"
        onClick={advance}
      >
        <span className="msg-pinned-head">
          Mensagem fixada{several && ` · ${index + 1}/${pinned.length}`}
        </span>
        <span className="msg-pinned-line">
          {authorOf(shown)}: {tokenToText(shown.text)}
        </span>
      </button>
      {/* Unpinning reaches everyone in the conversation, so the button says so in words. */}
      <button type="button" className="msg-pinned-unpin" onClick={() => onUnpin(shown)}>
        <PinOff size={14} aria-hidden="true" />
        Desafixar
      </button>
    </div>
  );
}
