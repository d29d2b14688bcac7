import { COLORS, GLYPHS } from './identity';

interface Props {
  glyph: string;
  color: string;
  onGlyph: (glyph: string) => void;
  onColor: (color: string) => void;
}

export function TeamIdentityFields({ glyph, color, onGlyph, onColor }: Props) {
  return (
    <>
      <fieldset className="msg-choices">
        <legend>Emoji</legend>
        {GLYPHS.map((choice) => (
          <button
            key={choice}
            type="button"
            aria-pressed={choice === glyph}
            aria-label={choice}
            onClick={() => onGlyph(choice)}
          >
            {choice}
          </button>
        ))}
      </fieldset>
      <fieldset className="msg-choices">
        <legend>Cor</legend>
        {COLORS.map((choice) => (
          <button
            key={choice}
            type="button"
            className="msg-swatch"
            style={{ background: choice }}
            aria-pressed={choice === color}
            aria-label={choice}
            onClick={() => onColor(choice)}
          />
        ))}
      </fieldset>
    </>
  );
}
