import { X } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
} from 'react';
import type { Channel, Message } from '../../service/records';
import {
  useActions,
  useConversations,
  useMe,
  useNavigation,
  usePeople,
  useSession,
  useUserById,
} from '../../workspace/AppProvider';
import { NamePrompt } from '../../kit/NamePrompt';
import { Toast } from '../../kit/Toast';
import { firstName } from '../../kit/people';
import { Composer } from '../composer/Composer';
import { ForwardModal } from '../composer/ForwardModal';
import { GroupMembersModal } from './GroupMembersModal';
import { emojiToken, tokenToText } from '../emoji/catalog';
import { LottieIcon } from '../emoji/LottieIcon';
import { MessageItem } from '../render/MessageItem';
import type { UploadDescriptor } from '../composer/pendingUploads';
import { onMessageArrived, onReconnected } from '../common/liveModel';
import { ChannelFilesModal } from './ChannelFilesModal';
import { ConversationStart } from './ConversationStart';
import { createConversationStore } from './conversationStore';
import { groupMessages, type GroupedItem } from './groupMessages';
import { listRows } from './listRows';
import { MessageList, type MessageListHandle } from './MessageList';
import { PinnedBar } from './PinnedBar';
import { ThreadHeader } from './ThreadHeader';
import {
  authorLabel,
  deliveryStatus,
  isPersonalNotes,
  otherMemberId,
  searchMessages,
  typingLine,
} from './threadTexts';
import { useMessageActions } from './useMessageActions';
import { useTyping } from './useTyping';
import { IconButton } from '../../kit/IconButton';
import '../messaging.css';

export const HIGHLIGHT_MS = 1800;
const FOLLOW_ARRIVALS_PX = 220;
const FOLLOW_IMAGES_PX = 260;

function placeholderOf(channel: Channel, notes: boolean, otherName?: string): string {
  if (notes) return 'Escreva uma anotação…';
  if (channel.type === 'dm') return `Mensagem para ${firstName(otherName ?? channel.name)}`;
  if (channel.type === 'channel') return `Mensagem em #${channel.name}`;
  return `Mensagem em ${channel.name}`;
}

function edgeText(loadingOlder: boolean, hasMore: boolean): string {
  if (loadingOlder) return 'Carregando mensagens anteriores…';
  return hasMore ? '' : 'Início da conversa';
}

/** The view of one conversation; kept mounted across conversations and keyed on the id. */
export function Thread({ channel }: { channel: Channel }) {
  const me = useMe();
  const users = usePeople((state) => state.users);
  const userById = useUserById();
  const readsHere = useConversations((state) => state.reads[channel.id]);
  const sendOnEnter = useSession((state) => state.config.sendOnEnter);
  const messageToShow = useNavigation((state) => state.messageToShow);
  const { refreshChannels, readConversation, loadReads, openUserInfo, messageShown } = useActions();
  const [conversations] = useState(() => createConversationStore(me.id));
  useEffect(() => conversations.start(), [conversations]);
  const state = useSyncExternalStore(conversations.subscribe, conversations.getState);
  const current = conversations.conversation(channel.id);

  const list = useRef<MessageListHandle>(null);
  const wantBottom = useRef(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [filesOpen, setFilesOpen] = useState(false);
  const [membersOpen, setMembersOpen] = useState(false);
  const [forwarding, setForwarding] = useState<Message | null>(null);
  const [replyTo, setReplyTo] = useState<Message | null>(null);
  const [highlight, setHighlight] = useState<string | null>(null);

  const notes = isPersonalNotes(channel, me.id);
  const otherId = otherMemberId(channel, me.id);
  const other = otherId ? userById(otherId) : undefined;
  const title = notes
    ? `${channel.name} (Você)`
    : channel.type === 'dm'
      ? (other?.name ?? channel.name)
      : channel.name;

  // Another conversation starts without the search, reply target and files of the last one.
  const [shownId, setShownId] = useState(channel.id);
  if (shownId !== channel.id) {
    setShownId(channel.id);
    setSearchOpen(false);
    setQuery('');
    setReplyTo(null);
    setFilesOpen(false);
    setMembersOpen(false);
  }

  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    const stillOpen = () => conversations.getState().activeId === channel.id;
    void loadReads(channel.id);
    // The first page lands at the bottom of the list.
    wantBottom.current = true;
    conversations
      .open(channel.id)
      .then(async () => {
        if (!stillOpen()) return;
        const found = await conversations.draftReplyTarget(channel.id);
        if (found && stillOpen()) setReplyTo(found);
      })
      .catch(() => {
        // A failed first page is shown by the store's flag; a failed draft read is ignored.
      });
  }, [channel.id, conversations, loadReads, attempt]);

  useEffect(
    () =>
      onMessageArrived((channelId, message) => {
        if (channelId !== channel.id) return;
        const distance = list.current?.distanceFromBottom() ?? 0;
        if (distance < FOLLOW_ARRIVALS_PX || message.authorId === me.id) wantBottom.current = true;
        readConversation(channel.id).catch(() => undefined);
      }),
    [channel.id, me.id, readConversation],
  );

  // Nothing sent while the connection was down was pushed: read the conversation again.
  useEffect(
    () =>
      onReconnected(() => {
        const shown = conversations.conversation(channel.id);
        if (shown.loading) return;
        if (shown.failed) {
          setAttempt((n) => n + 1);
          return;
        }
        void loadReads(channel.id);
        if ((list.current?.distanceFromBottom() ?? 0) < FOLLOW_ARRIVALS_PX)
          wantBottom.current = true;
        conversations
          .reload(channel.id)
          .then(() => readConversation(channel.id))
          .catch(() => undefined);
      }),
    [channel.id, conversations, loadReads, readConversation],
  );

  useLayoutEffect(() => {
    if (!wantBottom.current) return;
    wantBottom.current = false;
    list.current?.scrollToBottom();
  }, [current.messages]);

  useEffect(() => {
    if (!highlight) return;
    const timer = setTimeout(() => {
      setHighlight((now) => (now === highlight ? null : now));
    }, HIGHLIGHT_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [highlight]);

  const nameOf = useCallback((id: string) => userById(id)?.name, [userById]);
  const typing = useTyping(channel.id, me.id, nameOf);

  const actions = useMessageActions({
    channelId: channel.id,
    conversations,
    refreshChannels,
    onReply: setReplyTo,
    onForward: setForwarding,
    confirm: (question) => window.confirm(question),
  });

  const searching = searchOpen && query.trim() !== '';
  const shown = useMemo(
    () => (searching ? searchMessages(current.messages, query) : current.messages),
    [searching, current.messages, query],
  );
  const byId = useMemo(() => new Map(current.messages.map((m) => [m.id, m])), [current.messages]);
  const edge =
    current.loading || current.messages.length === 0 || searching
      ? ''
      : edgeText(current.loadingOlder, current.hasMore);
  const rows = useMemo(() => listRows(groupMessages(shown), edge), [shown, edge]);

  const jump = (messageId: string) => {
    if (list.current?.jumpTo(messageId)) setHighlight(messageId);
  };

  // A message chosen elsewhere (a search hit): page back until it is loaded, then go to it.
  const wanted = messageToShow?.channelId === channel.id ? messageToShow.messageId : null;
  useEffect(() => {
    if (!wanted || current.loading || current.loadingOlder) return;
    if (current.messages.some((m) => m.id === wanted)) {
      // After the list has laid out the page that holds it.
      const frame = requestAnimationFrame(() => {
        if (list.current?.jumpTo(wanted)) setHighlight(wanted);
        messageShown();
      });
      return () => {
        cancelAnimationFrame(frame);
      };
    }
    if (!current.hasMore) {
      messageShown();
      return;
    }
    conversations.loadOlder(channel.id).catch(messageShown);
  }, [wanted, current, channel.id, conversations, messageShown]);

  const send = async (text: string, attachments?: UploadDescriptor[], mentionIds?: string[]) => {
    const message = await conversations.send(channel.id, text, {
      replyToId: replyTo?.id,
      attachments,
      mentionIds,
    });
    wantBottom.current = true;
    conversations.add(channel.id, message);
    setReplyTo(null);
    refreshChannels().catch(() => undefined);
  };

  const authorOf = (message: Message) => authorLabel(message.authorId, me.id, userById);

  const renderMessage = (item: GroupedItem, focusable: boolean) => {
    const { msg } = item;
    const replied = msg.replyToId ? byId.get(msg.replyToId) : undefined;
    return (
      <MessageItem
        msg={msg}
        author={userById(msg.authorId)}
        mine={msg.authorId === me.id}
        meId={me.id}
        grouped={item.grouped}
        showTime={item.showTime}
        status={msg.authorId === me.id ? deliveryStatus(msg, channel, me.id, readsHere) : undefined}
        replyPreview={replied && { name: authorOf(replied), text: replied.text }}
        highlight={highlight === msg.id}
        focusable={focusable}
        actions={actions.actionsFor(msg)}
        onImageLoad={() => {
          if ((list.current?.distanceFromBottom() ?? 0) < FOLLOW_IMAGES_PX)
            list.current?.scrollToBottom();
        }}
      />
    );
  };

  const pinned = current.messages.filter((m) => m.pinned && !m.system);
  const typingText = notes ? null : typingLine(typing);
  const members = users.filter((user) => channel.memberIds.includes(user.id));
  const arrival = state.arrival?.channelId === channel.id ? state.arrival : null;

  return (
    <section className="msg-thread" aria-label={title}>
      <ThreadHeader
        channel={channel}
        title={title}
        other={other}
        notes={notes}
        onToggleSearch={() => {
          setSearchOpen((open) => !open);
          setQuery('');
        }}
        onOpenFiles={() => setFilesOpen(true)}
        onOpenInfo={other && !notes ? () => openUserInfo(other.id) : undefined}
        onOpenMembers={channel.type === 'group' ? () => setMembersOpen(true) : undefined}
      />
      {searchOpen && (
        <div className="msg-search-bar">
          <input
            className="kit-search"
            aria-label="Buscar nesta conversa"
            placeholder="Buscar nesta conversa"
            value={query}
            autoFocus
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Escape') {
                setSearchOpen(false);
                setQuery('');
              }
            }}
          />
          {searching && (
            <span className="kit-muted" role="status">
              {shown.length === 1 ? '1 resultado' : `${shown.length} resultados`}
            </span>
          )}
          <IconButton
            label="Fechar busca"
            icon={X}
            size={16}
            onClick={() => {
              setSearchOpen(false);
              setQuery('');
            }}
          />
        </div>
      )}
      <PinnedBar
        pinned={pinned}
        authorOf={authorOf}
        onJump={jump}
        onUnpin={(message) => actions.actionsFor(message).onTogglePin()}
      />
      {current.loading ? (
        <div className="msg-list msg-loading" aria-busy="true" />
      ) : current.failed ? (
        <div className="msg-empty" role="alert">
          <p>Não foi possível carregar as mensagens.</p>
          <button type="button" className="kit-button" onClick={() => setAttempt((n) => n + 1)}>
            Tentar novamente
          </button>
        </div>
      ) : current.messages.length === 0 ? (
        <ConversationStart channel={channel} other={other} />
      ) : searching && shown.length === 0 ? (
        <p className="msg-empty">Nenhuma mensagem encontrada para “{query.trim()}”.</p>
      ) : (
        <MessageList
          ref={list}
          rows={rows}
          busy={current.loadingOlder}
          renderMessage={renderMessage}
          onNearTop={() => {
            if (!searching) void conversations.loadOlder(channel.id).catch(() => undefined);
          }}
        />
      )}
      <div className="msg-typing" aria-hidden={!typingText}>
        {typingText && (
          <>
            <LottieIcon name="typing" size={18} play loop />
            {typingText}
          </>
        )}
      </div>
      <div className="sr-only" aria-live="polite">
        {arrival && `Nova mensagem de ${authorOf(arrival)}: ${tokenToText(arrival.text)}`}
      </div>
      <Toast text={actions.notice} />
      <Composer
        channelId={channel.id}
        placeholder={placeholderOf(channel, notes, other?.name)}
        members={members}
        sendOnEnter={sendOnEnter}
        onSend={send}
        onSendEmoji={(slug) => void send(emojiToken(slug)).catch(() => undefined)}
        replyingTo={
          replyTo
            ? {
                name:
                  replyTo.authorId === me.id
                    ? 'você mesmo'
                    : (userById(replyTo.authorId)?.name ?? 'Desconhecido'),
                text: replyTo.text,
              }
            : undefined
        }
        replyToId={replyTo?.id}
        onCancelReply={() => setReplyTo(null)}
      />
      {filesOpen && (
        <ChannelFilesModal
          messages={current.messages}
          title={title}
          userById={userById}
          onClose={() => setFilesOpen(false)}
        />
      )}
      {membersOpen && <GroupMembersModal channel={channel} onClose={() => setMembersOpen(false)} />}
      {forwarding && (
        <ForwardModal
          message={forwarding}
          onClose={() => setForwarding(null)}
          onDone={() => {
            setForwarding(null);
            actions.setNotice('Mensagem encaminhada.');
          }}
        />
      )}
      {actions.question && (
        <NamePrompt
          title={actions.question.title}
          placeholder={actions.question.title}
          initial={actions.question.initial}
          confirmLabel={actions.question.confirmLabel}
          onConfirm={actions.answer}
          onClose={actions.closeQuestion}
        />
      )}
    </section>
  );
}
