import './kit.css';

/** A short notice floating over the page, read out politely; nothing while there is none. */
export function Toast({ text }: { text: string | null | undefined }) {
  return text ? (
    <div className="kit-toast" role="status">
      {text}
    </div>
  ) : null;
}
