import { Download } from 'lucide-react';
import { useState } from 'react';
import type { Attachment, Message, User } from '../../service/records';
import { containsFolded } from '../../kit/textMatch';
import { Dialog } from '../../kit/Dialog';
import { relative } from '../common/timeTexts';
import { firstName } from '../../kit/people';
import { shortExt, type FileKind } from '../render/attachments';
import { Lightbox } from '../render/Lightbox';
import { conversationFiles, KIND_LABELS, kindCounts } from './channelFiles';

interface Props {
  messages: Message[];
  title: string;
  userById: (id: string) => User | undefined;
  onClose: () => void;
}

export function ChannelFilesModal({ messages, title, userById, onClose }: Props) {
  const [filter, setFilter] = useState<FileKind | 'all'>('all');
  const [query, setQuery] = useState('');
  const [layout, setLayout] = useState<'grid' | 'list'>('grid');
  const [viewing, setViewing] = useState<Attachment | null>(null);
  const files = conversationFiles(messages);
  const chips = kindCounts(files);
  const shown = files.filter(
    (file) =>
      (filter === 'all' || file.kind === filter) && containsFolded(file.attachment.name, query),
  );
  const subtitle = `${title} · ${files.length} ${files.length === 1 ? 'arquivo' : 'arquivos'}`;

  return (
    <Dialog title="Arquivos da conversa" subtitle={subtitle} onClose={onClose} wide>
      <div className="msg-files-tools">
        {chips.length > 0 && (
          <div className="kit-chips" role="group" aria-label="Filtrar por tipo">
            <button type="button" aria-pressed={filter === 'all'} onClick={() => setFilter('all')}>
              Todos {files.length}
            </button>
            {chips.map((chip) => (
              <button
                key={chip.kind}
                type="button"
                aria-pressed={filter === chip.kind}
                onClick={() => setFilter(chip.kind)}
              >
                {KIND_LABELS[chip.kind]} {chip.count}
              </button>
            ))}
          </div>
        )}
        <input
          className="kit-search"
          aria-label="Buscar arquivos"
          placeholder="Buscar arquivos"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
        <div className="kit-chips" role="group" aria-label="Disposição">
          <button type="button" aria-pressed={layout === 'grid'} onClick={() => setLayout('grid')}>
            Grade
          </button>
          <button type="button" aria-pressed={layout === 'list'} onClick={() => setLayout('list')}>
            Lista
          </button>
        </div>
      </div>
      {shown.length === 0 ? (
        <div className="msg-empty">
          <strong>Nenhum arquivo</strong>
          <p className="kit-muted">
            {files.length === 0
              ? 'Ainda não há arquivos nesta conversa.'
              : 'Nenhum arquivo corresponde ao filtro.'}
          </p>
        </div>
      ) : (
        <ul className={`msg-files msg-files-${layout}`}>
          {shown.map(({ attachment, authorId, ts }) => {
            const href = attachment.downloadUrl ?? attachment.url;
            return (
              <li key={attachment.id}>
                {attachment.kind === 'image' && attachment.url ? (
                  <button
                    type="button"
                    className="msg-file-thumb"
                    title="Ver imagem"
                    aria-label={`Ver imagem ${attachment.name}`}
                    onClick={() => setViewing(attachment)}
                  >
                    <img src={attachment.url} alt="" loading="lazy" />
                  </button>
                ) : (
                  <span className="msg-file-thumb" aria-hidden="true">
                    {shortExt(attachment)}
                  </span>
                )}
                <span className="msg-file-text">
                  <span className="msg-file-name">{attachment.name}</span>
                  <span className="kit-muted">
                    {firstName(userById(authorId)?.name ?? 'Desconhecido')} · {relative(ts)}
                    {layout === 'list' && attachment.size && ` · ${attachment.size}`}
                  </span>
                </span>
                {href && (
                  <a
                    className="kit-icon-button"
                    href={href}
                    download={attachment.name}
                    title="Baixar"
                    aria-label={`Baixar ${attachment.name}`}
                  >
                    <Download size={16} aria-hidden="true" />
                  </a>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {viewing?.url && (
        <Lightbox
          url={viewing.url}
          name={viewing.name}
          downloadUrl={viewing.downloadUrl}
          onClose={() => setViewing(null)}
        />
      )}
    </Dialog>
  );
}
