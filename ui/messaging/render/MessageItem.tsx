import { CornerUpLeft, MoreHorizontal, Pin, Plus, Share2 } from 'lucide-react';
import { memo, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { Attachment, Message, User } from '../../service/records';
import { Avatar } from '../../kit/Avatar';
import { AvatarHoverCard } from '../../workspace/people/AvatarHoverCard';
import { ContextMenu, type MenuItem } from '../../kit/ContextMenu';
import type { Point } from '../../kit/placement';
import { time } from '../common/timeTexts';
import { emojiSizeFor, tokenToText } from '../emoji/catalog';
import { EmojiPicker } from '../emoji/EmojiPicker';
import { AttachmentView } from './AttachmentView';
import { Lightbox } from './Lightbox';
import { renderText } from './renderText';
import { SmartLinkCard } from './SmartLinkCard';
import { StatusTick, type TickStatus } from './StatusTick';
import { linksFrom } from './textSegments';
import { IconButton } from '../../kit/IconButton';

export const QUICK = ['👍', '❤️', '😂'] as const;

export interface MessageActions {
  onReact: (emoji: string) => void;
  onReply: () => void;
  onEdit: (text: string) => void;
  onForward: () => void;
  onTogglePin: () => void;
  onMarkUnread: () => void;
  onSave: () => void;
  onCreateTask: () => void;
  onDelete: () => void;
  onReport: () => void;
}

export interface MessageItemProps {
  msg: Message;
  /** Author as the people list knows them; undefined when unknown. */
  author?: User;
  mine: boolean;
  meId: string;
  grouped?: boolean;
  showTime?: boolean;
  status?: TickStatus;
  replyPreview?: { name: string; text: string };
  highlight?: boolean;
  /** Roving focus of the list: only the focused message is in the tab order. */
  focusable?: boolean;
  actions: MessageActions;
  onImageLoad?: () => void;
}

function anchorBelow(event: MouseEvent<HTMLElement>, alignRight = false): Point {
  const box = event.currentTarget.getBoundingClientRect();
  return { x: alignRight ? box.right : box.left, y: box.bottom + 4 };
}

function menuItems(
  mine: boolean,
  pinned: boolean,
  actions: MessageActions,
  edit: () => void,
): MenuItem[] {
  return [
    ...(mine ? [] : [{ label: 'Responder', onClick: actions.onReply }]),
    { label: 'Encaminhar', onClick: actions.onForward },
    { label: 'Salvar para depois', onClick: actions.onSave },
    { label: 'Criar tarefa', onClick: actions.onCreateTask },
    { label: pinned ? 'Desafixar do chat' : 'Fixar no chat', onClick: actions.onTogglePin },
    ...(mine ? [{ label: 'Editar', onClick: edit }] : []),
    { label: 'Marcar conversa como não lida', onClick: actions.onMarkUnread },
    { type: 'sep' },
    mine
      ? { label: 'Excluir mensagem', danger: true, onClick: actions.onDelete }
      : { label: 'Relatar esta mensagem', danger: true, onClick: actions.onReport },
  ];
}

function EditBox({ text, onDone }: { text: string; onDone: (text: string | null) => void }) {
  const [value, setValue] = useState(text);
  const box = useRef<HTMLDivElement>(null);
  // The box is taller than the bubble it replaces: near the bottom its buttons would sit under the composer.
  useEffect(() => {
    box.current?.scrollIntoView({ block: 'nearest' });
  }, []);
  const save = () => {
    const trimmed = value.trim();
    onDone(trimmed && trimmed !== text ? trimmed : null);
  };
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Escape') onDone(null);
    else if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      save();
    }
  };
  return (
    <div className="msg-edit" ref={box}>
      <textarea
        aria-label="Editar mensagem"
        value={value}
        autoFocus
        onChange={(event) => {
          setValue(event.target.value);
        }}
        onKeyDown={onKey}
      />
      <div className="kit-row-end">
        <button type="button" className="kit-button" onClick={() => onDone(null)}>
          Cancelar
        </button>
        <button type="button" className="kit-button kit-primary" onClick={save}>
          Salvar
        </button>
      </div>
    </div>
  );
}

/** One message of the conversation view; it reports the user's choices and owns no data. */
export const MessageItem = memo(function MessageItem(props: MessageItemProps) {
  const { msg, author, mine, meId, grouped = false, showTime = true, status, replyPreview } = props;
  const { actions, highlight = false, focusable = false, onImageLoad } = props;
  const [menuAt, setMenuAt] = useState<Point | null>(null);
  const [pickerAt, setPickerAt] = useState<Point | null>(null);
  const [editing, setEditing] = useState(false);
  const [viewing, setViewing] = useState<Attachment | null>(null);

  const authorName = mine ? 'Você' : (author?.name ?? 'Desconhecido');
  const spoken = `${authorName}, ${tokenToText(msg.text) || 'anexo'}, ${time(msg.ts)}`;

  if (msg.system) {
    return (
      <div
        className="msg-system"
        data-mid={msg.id}
        role="article"
        aria-label={spoken}
        tabIndex={focusable ? 0 : -1}
      >
        {msg.text}
      </div>
    );
  }

  const attachments = msg.attachments ?? [];
  const emojiSize = emojiSizeFor(msg.text, attachments.length > 0);
  const emojiMode = emojiSize > 22;
  const mediaMode =
    !msg.text &&
    !msg.forwardedFrom &&
    !replyPreview &&
    attachments.some((a) => a.kind === 'image' && a.url);
  const myReaction = msg.reactions?.find((reaction) => reaction.userIds.includes(meId))?.emoji;

  const classes = [
    'msg-item',
    mine ? 'msg-mine' : 'msg-theirs',
    grouped && 'msg-grouped',
    msg.pinned && 'msg-pinned',
    highlight && 'msg-highlight',
  ].filter(Boolean);

  return (
    <div
      className={classes.join(' ')}
      data-mid={msg.id}
      role="article"
      aria-label={spoken}
      tabIndex={focusable ? 0 : -1}
    >
      <div className="msg-gutter">
        {grouped ? (
          <span className="msg-hover-time">
            {time(msg.ts)}
            {mine && <StatusTick status={status} />}
          </span>
        ) : (
          author && (
            <AvatarHoverCard userId={author.id}>
              <Avatar user={author} size={34} presence={false} />
            </AvatarHoverCard>
          )
        )}
      </div>
      <div className="msg-main">
        {!mine && !grouped && <div className="msg-author">{authorName}</div>}
        {msg.pinned && (
          <div className="msg-pin-tag">
            <Pin size={12} aria-hidden="true" /> Fixada no chat
          </div>
        )}
        {editing ? (
          <EditBox
            text={msg.text}
            onDone={(text) => {
              setEditing(false);
              if (text !== null) actions.onEdit(text);
            }}
          />
        ) : (
          <div
            className={`msg-bubble${emojiMode ? ' msg-emoji-mode' : ''}${mediaMode ? ' msg-media-mode' : ''}`}
          >
            {msg.forwardedFrom && (
              <div className="msg-forwarded">
                <Share2 size={12} aria-hidden="true" /> Encaminhada de{' '}
                <strong>{msg.forwardedFrom.name}</strong>
                {msg.forwardedFrom.context && ` · ${msg.forwardedFrom.context}`}
              </div>
            )}
            {replyPreview && (
              <blockquote className="msg-quote">
                <strong>{replyPreview.name}</strong>
                <span>{tokenToText(replyPreview.text)}</span>
              </blockquote>
            )}
            {msg.text && <div className="msg-text">{renderText(msg.text, emojiSize)}</div>}
            {linksFrom(msg.text).map((url) => (
              <SmartLinkCard key={url} url={url} />
            ))}
            {attachments.map((attachment) => (
              <AttachmentView
                key={attachment.id}
                attachment={attachment}
                onOpenImage={setViewing}
                onImageLoad={onImageLoad}
              />
            ))}
          </div>
        )}
        {/* An edit is always marked, even inside a group whose time line is hidden. */}
        {(showTime || msg.edited) && !editing && (
          <div className="msg-meta">
            <span>{time(msg.ts)}</span>
            {msg.edited && <span>editado</span>}
            {mine && <StatusTick status={status} />}
          </div>
        )}
        {msg.reactions && (
          <div className="msg-reactions">
            {msg.reactions.map((reaction) => (
              <button
                key={reaction.emoji}
                type="button"
                className={`msg-reaction${reaction.userIds.includes(meId) ? ' msg-marked' : ''}`}
                aria-pressed={reaction.userIds.includes(meId)}
                aria-label={`${reaction.emoji} ${reaction.userIds.length}`}
                onClick={() => actions.onReact(reaction.emoji)}
              >
                {reaction.emoji} {reaction.userIds.length}
              </button>
            ))}
          </div>
        )}
        {(msg.replyCount ?? 0) > 0 && (
          <button type="button" className="msg-link" onClick={actions.onReply}>
            {msg.replyCount === 1 ? '1 resposta' : `${msg.replyCount} respostas`}
          </button>
        )}
        {!editing && (
          <div className="msg-hover-slot">
            <div className="msg-hover-bar" role="toolbar" aria-label="Ações da mensagem">
              {QUICK.map((emoji) => (
                <button
                  key={emoji}
                  type="button"
                  className={emoji === myReaction ? 'msg-marked' : undefined}
                  title={`Reagir ${emoji}`}
                  aria-label={`Reagir ${emoji}`}
                  onClick={() => actions.onReact(emoji)}
                >
                  {emoji}
                </button>
              ))}
              <IconButton
                label="Ver mais emojis"
                icon={Plus}
                size={15}
                onClick={(event) => setPickerAt(anchorBelow(event))}
              />
              <span className="msg-bar-sep" aria-hidden="true" />
              {!mine && (
                <IconButton
                  label="Responder"
                  icon={CornerUpLeft}
                  size={15}
                  onClick={actions.onReply}
                />
              )}
              <button
                type="button"
                title="Mais"
                aria-label="Mais"
                aria-haspopup="menu"
                onClick={(event) => setMenuAt(anchorBelow(event, true))}
              >
                <MoreHorizontal size={15} aria-hidden="true" />
              </button>
            </div>
          </div>
        )}
      </div>
      {menuAt && (
        <ContextMenu
          pos={menuAt}
          items={menuItems(mine, Boolean(msg.pinned), actions, () => setEditing(true))}
          onClose={() => setMenuAt(null)}
        />
      )}
      {pickerAt && (
        <EmojiPicker
          pos={pickerAt}
          selected={myReaction}
          onPick={actions.onReact}
          onClose={() => setPickerAt(null)}
        />
      )}
      {viewing?.url && (
        <Lightbox
          url={viewing.url}
          name={viewing.name}
          downloadUrl={viewing.downloadUrl}
          onClose={() => setViewing(null)}
        />
      )}
    </div>
  );
});
