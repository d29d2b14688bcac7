import type { Point } from '../../kit/placement';
import { CATEGORIES } from './categories';
import { PickerPanel } from './PickerPanel';

interface Props {
  pos: Point;
  selected?: string;
  title?: string;
  onPick: (emoji: string) => void;
  onClose: () => void;
}

export function EmojiPicker({
  pos,
  selected,
  title = 'Escolha uma reação',
  onPick,
  onClose,
}: Props) {
  return (
    <PickerPanel pos={pos} title={title} onClose={onClose}>
      {CATEGORIES.map((category) => (
        <section key={category.title} aria-label={category.title}>
          <h3 className="msg-picker-group">{category.title}</h3>
          <div className="msg-picker-grid">
            {category.emojis.map((emoji) => (
              <button
                key={emoji}
                type="button"
                className={`msg-picker-cell${emoji === selected ? ' msg-marked' : ''}`}
                title={`Reagir ${emoji}`}
                aria-label={`Reagir ${emoji}`}
                aria-pressed={emoji === selected}
                onClick={() => {
                  onPick(emoji);
                  onClose();
                }}
              >
                {emoji}
              </button>
            ))}
          </div>
        </section>
      ))}
    </PickerPanel>
  );
}
