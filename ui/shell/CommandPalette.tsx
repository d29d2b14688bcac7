import { useEffect, useId, useMemo, useRef, useState } from 'react';
import {
  useActions,
  useConversations,
  useMe,
  usePeople,
  useUserById,
} from '../workspace/AppProvider';
import { Avatar } from '../kit/Avatar';
import { keepTabInside } from '../kit/keepTabInside';
import { filterItems, groupItems, paletteItems, type PaletteItem } from './paletteModel';
import { usePaletteSources } from './usePaletteSources';
import './CommandPalette.css';

interface Props {
  onClose: () => void;
}

/** Search across navigation, conversations, people, agenda, messages, files and tasks. */
export function CommandPalette({ onClose }: Props) {
  const me = useMe();
  const channels = useConversations((state) => state.channels);
  const teams = useConversations((state) => state.teams);
  const users = usePeople((state) => state.users);
  const userById = useUserById();
  const store = useActions();
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const sources = usePaletteSources(query, users, me);
  const listId = useId();
  const inputRef = useRef<HTMLInputElement>(null);
  const paletteRef = useRef<HTMLDivElement>(null);

  const items = useMemo(
    () =>
      filterItems(
        paletteItems(
          {
            meId: me.id,
            channels,
            teams,
            users,
            userById,
            ...sources,
          },
          {
            setModule: store.setModule,
            openChannel: (id) => void store.openChannel(id).catch(() => undefined),
            openMessage: (channelId, messageId) =>
              void store.openMessage(channelId, messageId).catch(() => undefined),
            showPerson: store.openUserInfo,
            showItem: store.showItem,
            addAndStartDm: (person) => {
              store.mergeUsers([person]);
              void store.startDm(person.id).catch(() => undefined);
            },
          },
        ),
        query,
      ),
    [me, channels, teams, users, userById, store, sources, query],
  );

  useEffect(() => {
    inputRef.current?.focus();
  }, []);

  const run = (item: PaletteItem | undefined) => {
    if (!item) return;
    item.run();
    onClose();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setSelected((index) => Math.min(index + 1, items.length - 1));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setSelected((index) => Math.max(index - 1, 0));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      run(items[selected]);
    } else if (event.key === 'Escape') {
      onClose();
    } else {
      keepTabInside(event, paletteRef.current);
    }
  };

  const optionId = (index: number) => `${listId}-${index}`;
  return (
    <div className="palette-backdrop" onMouseDown={onClose}>
      <div
        ref={paletteRef}
        className="palette"
        role="dialog"
        aria-modal="true"
        aria-label="Buscar"
        onMouseDown={(event) => {
          event.stopPropagation();
        }}
      >
        <div className="palette-search">
          <input
            ref={inputRef}
            role="combobox"
            aria-expanded="true"
            aria-controls={listId}
            aria-activedescendant={items.length > 0 ? optionId(selected) : undefined}
            aria-autocomplete="list"
            placeholder="Buscar mensagens, pessoas, arquivos, tarefas e agenda..."
            aria-label="Buscar mensagens, pessoas, arquivos, tarefas e agenda..."
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
            onKeyDown={onKeyDown}
          />
          <kbd>ESC</kbd>
        </div>
        <div className="palette-list" id={listId} role="listbox" aria-label="Resultados">
          {items.length === 0 && <p className="palette-empty">Nenhum resultado para “{query}”</p>}
          {groupItems(items).map(([group, groupItemsList]) => (
            <div key={group} role="group" aria-label={group}>
              <div className="palette-group" aria-hidden="true">
                {group}
              </div>
              {groupItemsList.map((item) => {
                const position = items.indexOf(item);
                const isSelected = position === selected;
                return (
                  <div
                    key={item.id}
                    id={optionId(position)}
                    role="option"
                    aria-selected={isSelected}
                    className={`palette-item${isSelected ? ' selected' : ''}`}
                    onMouseEnter={() => {
                      setSelected(position);
                    }}
                    onClick={() => {
                      run(item);
                    }}
                  >
                    {item.avatar && <Avatar user={item.avatar} size={24} presence={false} />}
                    <span className="palette-item-text">
                      <span className="palette-item-title">{item.title}</span>
                      {item.subtitle && (
                        <span className="palette-item-subtitle">{item.subtitle}</span>
                      )}
                    </span>
                    {isSelected && (
                      <kbd className="palette-enter" aria-hidden="true">
                        ↵
                      </kbd>
                    )}
                  </div>
                );
              })}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
