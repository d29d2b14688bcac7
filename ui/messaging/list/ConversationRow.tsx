import { BellOff, Hash, Lock, Users } from 'lucide-react';
import type { DragEvent } from 'react';
import { menuTrigger } from '../../kit/ContextMenu';
import type { Point } from '../../kit/placement';
import type { Channel, User } from '../../service/records';
import { Avatar } from '../../kit/Avatar';
import { AvatarHoverCard } from '../../workspace/people/AvatarHoverCard';
import { relative } from '../common/timeTexts';
import { plainText } from '../render/textSegments';
import { badgeText } from './conversationList';

export interface ConversationRowProps {
  channel: Channel;
  /** The other member of a direct conversation, or the user for personal notes. */
  person?: User;
  notes: boolean;
  active: boolean;
  highlight: boolean;
  onClick: () => void;
  onDoubleClick: () => void;
  /** Opens the row's menu at a point: right click, context-menu key or Shift+F10. */
  onMenu: (pos: Point) => void;
  draggable: boolean;
  dragging: boolean;
  dragOver: boolean;
  onDragStart: () => void;
  onDragOver: (event: DragEvent) => void;
  onDrop: () => void;
  onDragEnd: () => void;
}

function Picture({
  channel,
  person,
  notes,
}: Pick<ConversationRowProps, 'channel' | 'person' | 'notes'>) {
  if (channel.type === 'dm' && person) {
    if (notes) return <Avatar user={person} size={36} presence={false} />;
    return (
      <AvatarHoverCard userId={person.id}>
        <Avatar user={person} size={36} />
      </AvatarHoverCard>
    );
  }
  if (channel.type === 'group') {
    return (
      <span className="msg-glyph msg-glyph-round" aria-hidden="true">
        <Users size={16} />
      </span>
    );
  }
  return (
    <span className="msg-glyph" aria-hidden="true">
      {channel.private ? <Lock size={16} /> : <Hash size={16} />}
    </span>
  );
}

export function ConversationRow(props: ConversationRowProps) {
  const { channel, person, notes, active, highlight, dragging, dragOver } = props;
  const badge = badgeText(channel);
  const classes = [
    'msg-conv-row',
    active && 'msg-active',
    channel.unread > 0 && 'msg-unread',
    highlight && 'msg-flash',
    dragging && 'msg-dragging',
    dragOver && 'msg-drop-target',
  ].filter(Boolean);
  const name = `${channel.name}${notes ? ' (Você)' : ''}`;
  return (
    <li
      className={classes.join(' ')}
      draggable={props.draggable}
      onDragStart={props.onDragStart}
      onDragOver={props.onDragOver}
      onDrop={props.onDrop}
      onDragEnd={props.onDragEnd}
    >
      <button
        type="button"
        className="msg-conv-button"
        aria-current={active ? 'true' : undefined}
        onClick={props.onClick}
        onDoubleClick={props.onDoubleClick}
        {...menuTrigger(props.onMenu)}
      >
        <Picture channel={channel} person={person} notes={notes} />
        <span className="msg-conv-text">
          <span className="msg-conv-top">
            <span className="msg-conv-name">{name}</span>
            <span className="msg-conv-time">
              {channel.lastActivity ? relative(channel.lastActivity) : ''}
            </span>
          </span>
          <span className="msg-conv-bottom">
            <span className="msg-conv-preview">{plainText(channel.lastMessagePreview)}</span>
            {badge ? (
              <span
                className={`msg-badge${channel.muted && channel.mentions === 0 ? ' msg-badge-muted' : ''}`}
              >
                {badge}
              </span>
            ) : (
              channel.muted && <BellOff size={14} aria-label="Silenciada" />
            )}
          </span>
        </span>
      </button>
    </li>
  );
}
