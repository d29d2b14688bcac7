import { useState } from 'react';
import type { Point } from '../../kit/placement';
import { AnimatedEmoji } from './AnimatedEmoji';
import { PickerPanel } from './PickerPanel';
import { GROUPS } from './groups';

interface Props {
  pos: Point;
  onPick: (slug: string) => void;
  onClose: () => void;
}

/** Only the cell under the pointer (or with the focus) moves. */
export function AnimatedEmojiPicker({ pos, onPick, onClose }: Props) {
  const [active, setActive] = useState<string | null>(null);
  return (
    <PickerPanel pos={pos} title="Enviar emoji animado" onClose={onClose}>
      {GROUPS.map((group) => (
        <section key={group.label} aria-label={group.label}>
          <h3 className="msg-picker-group">{group.label}</h3>
          <div className="msg-picker-grid msg-picker-grid-anim">
            {group.entries.map((entry) => (
              <button
                key={entry.slug}
                type="button"
                className="msg-picker-cell"
                title={`Enviar ${entry.name}`}
                aria-label={`Enviar ${entry.name}`}
                onMouseEnter={() => {
                  setActive(entry.slug);
                }}
                onMouseLeave={() => {
                  setActive(null);
                }}
                onFocus={() => {
                  setActive(entry.slug);
                }}
                onClick={() => {
                  onPick(entry.slug);
                  onClose();
                }}
              >
                <AnimatedEmoji slug={entry.slug} size={34} play={active === entry.slug} />
              </button>
            ))}
          </div>
        </section>
      ))}
    </PickerPanel>
  );
}
