import { FolderOpen, Hash, Info, Search, UserPlus, Users } from 'lucide-react';
import type { Channel, User } from '../../service/records';
import { presenceLabel } from '../../workspace/presence';
import { Avatar } from '../../kit/Avatar';
import { IconButton } from '../../kit/IconButton';

interface Props {
  channel: Channel;
  title: string;
  other?: User;
  notes: boolean;
  onToggleSearch: () => void;
  onOpenFiles: () => void;
  onOpenInfo?: () => void;
  onOpenMembers?: () => void;
}

function subtitleOf(channel: Channel, other: User | undefined, notes: boolean): string {
  if (notes) return 'Só você (suas anotações)';
  if (channel.type === 'dm') {
    return other?.statusText || presenceLabel(other?.presence);
  }
  return channel.topic || `${channel.memberIds.length} participantes`;
}

export function ThreadHeader({
  channel,
  title,
  other,
  notes,
  onToggleSearch,
  onOpenFiles,
  onOpenInfo,
  onOpenMembers,
}: Props) {
  return (
    <header className="msg-thread-head">
      {channel.type === 'dm' && other ? (
        <Avatar user={other} size={36} />
      ) : (
        <span className="msg-glyph" aria-hidden="true">
          {channel.type === 'channel' ? <Hash size={18} /> : <Users size={18} />}
        </span>
      )}
      <div className="msg-thread-title">
        <h2>{title}</h2>
        <p className="kit-muted">{subtitleOf(channel, other, notes)}</p>
      </div>
      <div className="msg-thread-actions">
        <IconButton label="Buscar na conversa" icon={Search} onClick={onToggleSearch} />
        <IconButton label="Arquivos da conversa" icon={FolderOpen} onClick={onOpenFiles} />
        {onOpenInfo && <IconButton label="Informações" icon={Info} onClick={onOpenInfo} />}
        {onOpenMembers && (
          <IconButton label="Participantes" icon={UserPlus} onClick={onOpenMembers} />
        )}
      </div>
    </header>
  );
}
