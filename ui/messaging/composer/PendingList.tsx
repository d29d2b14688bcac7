import { FileText, X } from 'lucide-react';
import { useEffect, useMemo } from 'react';
import { humanSize } from './humanSize';
import type { PendingUpload } from './pendingUploads';

function Preview({ file }: { file: File }) {
  const url = useMemo(
    () => (file.type.startsWith('image/') ? URL.createObjectURL(file) : null),
    [file],
  );
  useEffect(
    () => () => {
      if (url) URL.revokeObjectURL(url);
    },
    [url],
  );
  return url ? <img src={url} alt="" /> : <FileText size={20} aria-hidden="true" />;
}

function secondLine(entry: PendingUpload): string {
  if (entry.status === 'error') return entry.error ?? 'Falha';
  if (entry.status === 'uploading') return 'Enviando…';
  return humanSize(entry.file.size);
}

export function PendingList({
  entries,
  onRemove,
}: {
  entries: PendingUpload[];
  onRemove: (id: string) => void;
}) {
  if (entries.length === 0) return null;
  return (
    <ul className="msg-pending" aria-label="Anexos">
      {entries.map((entry) => (
        <li key={entry.id} className={`msg-pending-${entry.status}`}>
          <span className="msg-pending-preview">
            <Preview file={entry.file} />
          </span>
          <span className="msg-pending-text">
            <span className="msg-file-name">{entry.file.name}</span>
            <span className="kit-muted">{secondLine(entry)}</span>
            {entry.status === 'uploading' && (
              <span className="msg-progress">
                <progress
                  max={1}
                  value={entry.progress}
                  aria-label={`Enviando ${entry.file.name}`}
                />
                {Math.round(entry.progress * 100)}%
              </span>
            )}
          </span>
          <button
            type="button"
            className="kit-icon-button"
            aria-label={`Remover ${entry.file.name}`}
            title="Remover"
            onClick={() => onRemove(entry.id)}
          >
            <X size={14} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );
}
