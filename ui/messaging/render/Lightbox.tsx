import { Download, X } from 'lucide-react';
import { Overlay } from '../../kit/Overlay';
import { useEscape } from '../../kit/useEscape';

interface Props {
  url: string;
  name: string;
  downloadUrl?: string;
  onClose: () => void;
}

export function Lightbox({ url, name, downloadUrl, onClose }: Props) {
  useEscape(onClose);

  return (
    <Overlay>
      <div
        className="msg-lightbox"
        role="dialog"
        aria-modal="true"
        aria-label={name}
        onClick={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <div className="msg-lightbox-bar">
          <span>{name}</span>
          <a href={downloadUrl ?? url} download={name}>
            <Download size={16} aria-hidden="true" /> Baixar
          </a>
          <button
            type="button"
            className="kit-icon-button"
            aria-label="Fechar"
            title="Fechar"
            autoFocus
            onClick={onClose}
          >
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <img src={url} alt={name} />
      </div>
    </Overlay>
  );
}
