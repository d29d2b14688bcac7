import { Plus, Search } from 'lucide-react';
import { useEffect, useState } from 'react';
import { openChannelWindow } from '../../desktop/secondaryWindows';
import type { Channel } from '../../service/records';
import {
  useActions,
  useConversations,
  useMe,
  useNavigation,
  usePeople,
  useUserById,
} from '../../workspace/AppProvider';
import { prefs, usePrefs } from '../../workspace/prefs';
import { ContextMenu } from '../../kit/ContextMenu';
import { NamePrompt } from '../../kit/NamePrompt';
import type { Point } from '../../kit/placement';
import { Thread } from '../thread/Thread';
import { isPersonalNotes, otherMemberId } from '../thread/threadTexts';
import { conversationListView, hiddenToggleText, reorderedIds } from './conversationList';
import { conversationMenu } from './conversationMenu';
import { ConversationRow } from './ConversationRow';
import { EmptyChat } from './EmptyChat';
import { NewConversationModal } from './NewConversationModal';
import { onMessageArrived } from '../common/liveModel';
import '../messaging.css';
import { IconButton } from '../../kit/IconButton';

export const FLASH_MS = 2400;

const ignore = () => undefined;

/** The "Conversas" module: the list of direct conversations and groups beside the open one. */
export default function ChatPanel() {
  const me = useMe();
  const channels = useConversations((state) => state.channels);
  const channelsLoaded = useConversations((state) => state.channelsLoaded);
  const users = usePeople((state) => state.users);
  const activeChannelId = useNavigation((state) => state.activeChannelId);
  const userById = useUserById();
  const actions = useActions();
  const preferences = usePrefs();
  const [search, setSearch] = useState('');
  const [newOpen, setNewOpen] = useState(false);
  const [showHidden, setShowHidden] = useState(false);
  const [menu, setMenu] = useState<{ pos: Point; channel: Channel } | null>(null);
  const [naming, setNaming] = useState<Channel | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  const [over, setOver] = useState<string | null>(null);
  const [flash, setFlash] = useState<string | null>(null);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = onMessageArrived((channelId) => {
      if (channelId === activeChannelId) return;
      setFlash(channelId);
      clearTimeout(timer);
      timer = setTimeout(() => {
        setFlash((now) => (now === channelId ? null : now));
      }, FLASH_MS);
    });
    return () => {
      stop();
      clearTimeout(timer);
    };
  }, [activeChannelId]);

  const view = conversationListView(channels, preferences, search, showHidden);
  const active = channels.find(
    (channel) => channel.id === activeChannelId && channel.type !== 'channel',
  );

  const menuFor = (channel: Channel) =>
    conversationMenu(channel, preferences, otherMemberId(channel, me.id), {
      openWindow: () => void openChannelWindow(channel.id, channel.name).catch(ignore),
      setPinned: (pinned) => void actions.setPinned(channel.id, pinned).catch(ignore),
      assign: (sectionId) => prefs.assign(channel.id, sectionId),
      newSection: () => setNaming(channel),
      setMuted: (muted) => void actions.setMuted(channel.id, muted).catch(ignore),
      setNotifyAvailable: prefs.setNotifyAvailable,
      hide: () => prefs.hide(channel.id),
      unhide: () => prefs.unhide(channel.id),
    });

  const drop = (target: string) => {
    if (dragged) {
      const order = reorderedIds(view.candidates, dragged, target);
      if (order) prefs.reorder(order);
    }
    setDragged(null);
    setOver(null);
  };

  return (
    <div className="msg-panel">
      <aside className="msg-column" aria-label="Conversas">
        <header className="msg-column-head">
          <h1>Conversas</h1>
          <IconButton label="Nova conversa" icon={Plus} onClick={() => setNewOpen(true)} />
        </header>
        <label className="msg-search-field">
          <Search size={14} aria-hidden="true" />
          <input
            className="kit-search"
            aria-label="Buscar pessoas e grupos"
            placeholder="Buscar pessoas e grupos"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
        <div className="msg-conv-scroll">
          {view.candidates.length === 0 ? (
            !channelsLoaded ? (
              <p className="kit-muted msg-pad" role="status">
                Carregando conversas…
              </p>
            ) : search ? (
              <p className="kit-muted msg-pad">Nenhuma conversa encontrada.</p>
            ) : (
              <div className="msg-pad">
                <p className="kit-muted">Você ainda não tem conversas.</p>
                <button
                  type="button"
                  className="kit-button kit-primary"
                  onClick={() => setNewOpen(true)}
                >
                  Iniciar conversa
                </button>
              </div>
            )
          ) : (
            view.groups.map((group) => (
              <section key={group.key} aria-label={group.label}>
                <h2 className="msg-group-head">{group.label}</h2>
                <ul className="msg-conv-list">
                  {group.channels.map((channel) => {
                    const notes = isPersonalNotes(channel, me.id);
                    const personId = notes ? me.id : otherMemberId(channel, me.id);
                    return (
                      <ConversationRow
                        key={channel.id}
                        channel={channel}
                        person={
                          personId ? (personId === me.id ? me : userById(personId)) : undefined
                        }
                        notes={notes}
                        active={channel.id === active?.id}
                        highlight={flash === channel.id}
                        onClick={() => void actions.openChannel(channel.id).catch(ignore)}
                        onDoubleClick={() =>
                          void openChannelWindow(channel.id, channel.name).catch(ignore)
                        }
                        onMenu={(pos) => setMenu({ pos, channel })}
                        draggable
                        dragging={dragged === channel.id}
                        dragOver={over === channel.id}
                        onDragStart={() => setDragged(channel.id)}
                        onDragOver={(event) => {
                          event.preventDefault();
                          setOver(channel.id);
                        }}
                        onDrop={() => drop(channel.id)}
                        onDragEnd={() => {
                          setDragged(null);
                          setOver(null);
                        }}
                      />
                    );
                  })}
                </ul>
              </section>
            ))
          )}
        </div>
        {view.hiddenCount > 0 && (
          <button
            type="button"
            className="msg-link msg-pad"
            onClick={() => setShowHidden((on) => !on)}
          >
            {hiddenToggleText(view.hiddenCount, showHidden)}
          </button>
        )}
      </aside>
      <div className="msg-panel-main">
        {active ? (
          <Thread channel={active} />
        ) : (
          <EmptyChat
            users={users}
            meId={me.id}
            onNew={() => setNewOpen(true)}
            onStart={(userId) => void actions.startDm(userId).catch(ignore)}
          />
        )}
      </div>
      {newOpen && <NewConversationModal onClose={() => setNewOpen(false)} />}
      {menu && (
        <ContextMenu pos={menu.pos} items={menuFor(menu.channel)} onClose={() => setMenu(null)} />
      )}
      {naming && (
        <NamePrompt
          title="Nova seção"
          placeholder="Nome da seção (ex.: Projetos, Diretoria)"
          onConfirm={(name) => {
            const sectionId = prefs.createSection(name);
            prefs.assign(naming.id, sectionId);
            if (naming.pinned) void actions.setPinned(naming.id, false).catch(ignore);
          }}
          onClose={() => setNaming(null)}
        />
      )}
    </div>
  );
}
