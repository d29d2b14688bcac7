import { Download, Globe } from 'lucide-react';
import type { Attachment } from '../../service/records';
import { attachColor, isAudioAttachment, shortExt } from './attachments';

interface Props {
  attachment: Attachment;
  onOpenImage: (attachment: Attachment) => void;
  onImageLoad?: () => void;
}

/** One attachment by the first rule that fits: audio player, picture, or file tile. */
export function AttachmentView({ attachment, onOpenImage, onImageLoad }: Props) {
  const { url, downloadUrl, name, kind } = attachment;
  const href = downloadUrl ?? url;
  if (url && isAudioAttachment(attachment)) {
    return <audio className="msg-audio" controls preload="metadata" src={url} aria-label={name} />;
  }
  if (url && kind === 'image') {
    return (
      <figure className="msg-picture">
        <button type="button" className="msg-picture-open" onClick={() => onOpenImage(attachment)}>
          <img src={url} alt={name} loading="lazy" onLoad={onImageLoad} />
        </button>
        <figcaption>
          <span>{name}</span>
          {href && (
            <a href={href} download={name}>
              Baixar
            </a>
          )}
        </figcaption>
      </figure>
    );
  }
  const isLink = kind === 'link';
  return (
    <div className="msg-file">
      <span
        className="msg-file-badge"
        style={{ background: attachColor(attachment) }}
        aria-hidden="true"
      >
        {isLink ? <Globe size={16} /> : shortExt(attachment)}
      </span>
      <span className="msg-file-text">
        <span className="msg-file-name">{name}</span>
        <span className="kit-muted">
          {attachment.size ?? (isLink ? 'Link externo' : 'Arquivo')}
        </span>
      </span>
      {!isLink && href && (
        <a
          className="kit-icon-button"
          href={href}
          download={name}
          aria-label={`Baixar ${name}`}
          title="Baixar"
        >
          <Download size={16} aria-hidden="true" />
        </a>
      )}
    </div>
  );
}
