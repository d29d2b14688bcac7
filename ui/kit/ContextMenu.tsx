import { Check, ChevronRight } from 'lucide-react';
import './kit.css';
import { useEffect, useState, type KeyboardEvent, type MouseEvent as ReactMouseEvent } from 'react';
import { clampInside, type Point } from './placement';
import { useEscape } from './useEscape';
import { usePlaced } from './usePlaced';
import { Overlay } from './Overlay';

export type MenuItem =
  | { type: 'sep' }
  | {
      type?: 'item';
      label: string;
      icon?: string;
      onClick?: () => void;
      danger?: boolean;
      disabled?: boolean;
      checked?: boolean;
      submenu?: MenuItem[];
    };

type Entry = Exclude<MenuItem, { type: 'sep' }>;

interface Props {
  pos: Point;
  items: MenuItem[];
  onClose: () => void;
}

const isEntry = (item: MenuItem): item is Entry => item.type !== 'sep';

function MenuEntries({
  items,
  onClose,
  openSub,
  setOpenSub,
}: {
  items: MenuItem[];
  onClose: () => void;
  openSub: number | null;
  setOpenSub: (index: number | null) => void;
}) {
  return items.map((item, index) => {
    if (!isEntry(item)) return <div key={index} role="separator" className="kit-menu-sep" />;
    const run = () => {
      if (item.disabled || item.submenu) return;
      item.onClick?.();
      onClose();
    };
    return (
      <div
        key={index}
        className="kit-menu-slot"
        onMouseEnter={() => {
          setOpenSub(item.submenu ? index : null);
        }}
      >
        <button
          type="button"
          role={item.checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
          aria-checked={item.checked}
          aria-haspopup={item.submenu ? 'menu' : undefined}
          aria-expanded={item.submenu ? openSub === index : undefined}
          aria-disabled={item.disabled}
          tabIndex={-1}
          className={`kit-menu-item${item.danger ? ' kit-danger' : ''}`}
          onClick={run}
          onKeyDown={(event) => {
            if (item.submenu && (event.key === 'ArrowRight' || event.key === 'Enter')) {
              event.preventDefault();
              setOpenSub(index);
            }
          }}
        >
          <span className="kit-menu-check">
            {item.checked && <Check size={14} aria-hidden="true" />}
          </span>
          <span className="kit-menu-label">{item.label}</span>
          {item.submenu && <ChevronRight size={14} aria-hidden="true" />}
        </button>
        {item.submenu && openSub === index && (
          <SubMenu items={item.submenu} label={item.label} onClose={onClose} />
        )}
      </div>
    );
  });
}

function SubMenu({
  items,
  label,
  onClose,
}: {
  items: MenuItem[];
  label: string;
  onClose: () => void;
}) {
  const [openSub, setOpenSub] = useState<number | null>(null);
  return (
    <div role="menu" aria-label={label} className="kit-menu kit-submenu" onKeyDown={moveFocus}>
      <MenuEntries items={items} onClose={onClose} openSub={openSub} setOpenSub={setOpenSub} />
    </div>
  );
}

function enabledItems(menu: HTMLElement): HTMLElement[] {
  return [
    ...menu.querySelectorAll<HTMLElement>(':scope > .kit-menu-slot > [role^="menuitem"]'),
  ].filter((element) => element.getAttribute('aria-disabled') !== 'true');
}

/** Arrow keys wrap through the enabled entries of the menu holding the focus. */
function moveFocus(event: KeyboardEvent<HTMLDivElement>): void {
  const entries = enabledItems(event.currentTarget);
  if (entries.length === 0) return;
  const index = entries.indexOf(document.activeElement as HTMLElement);
  const target = {
    ArrowDown: entries[(index + 1) % entries.length],
    ArrowUp: entries[(index - 1 + entries.length) % entries.length],
    Home: entries[0],
    End: entries[entries.length - 1],
  }[event.key];
  if (!target) return;
  event.preventDefault();
  event.stopPropagation();
  target.focus();
}

/** The pop-up action menu: kept inside the window, driven by pointer and keyboard. */
export function ContextMenu({ pos, items, onClose }: Props) {
  const { ref, placed } = usePlaced<HTMLDivElement>(pos, clampInside);
  const [openSub, setOpenSub] = useState<number | null>(null);

  useEffect(() => {
    if (ref.current) enabledItems(ref.current)[0]?.focus({ preventScroll: true });
  }, [ref]);

  useEscape(onClose);
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    // In the capture phase: the menu opens while the press that asked for it is still travelling
    // up the page (Chromium on Linux and macOS fires contextmenu on mouse-down), and that press has
    // already passed the window's capture phase, so only later presses can close the menu.
    window.addEventListener('mousedown', onPress, true);
    window.addEventListener('contextmenu', onPress, true);
    return () => {
      window.removeEventListener('mousedown', onPress, true);
      window.removeEventListener('contextmenu', onPress, true);
    };
  }, [ref, onClose]);

  return (
    <Overlay>
      <div
        ref={ref}
        role="menu"
        aria-label="Ações"
        className="kit-menu"
        style={{ left: placed.x, top: placed.y }}
        onKeyDown={moveFocus}
      >
        <MenuEntries items={items} onClose={onClose} openSub={openSub} setOpenSub={setOpenSub} />
      </div>
    </Overlay>
  );
}

/** Where a menu asked for by the keyboard opens: under the element holding the focus. */
function belowElement(element: Element): Point {
  const box = element.getBoundingClientRect();
  return { x: box.left + 8, y: box.bottom };
}

/**
 * Handlers that open a context menu from a right click, the context-menu key or Shift+F10. The keys
 * are handled here because not every web view turns them into a contextmenu event; taking them
 * keeps one menu per key press where it does.
 */
export function menuTrigger(open: (pos: Point) => void) {
  return {
    onContextMenu: (event: ReactMouseEvent<HTMLElement>) => {
      event.preventDefault();
      // Some web views raise it from the keyboard with no pointer position.
      const fromKeyboard = event.clientX === 0 && event.clientY === 0;
      open(
        fromKeyboard ? belowElement(event.currentTarget) : { x: event.clientX, y: event.clientY },
      );
    },
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (event.key !== 'ContextMenu' && !(event.key === 'F10' && event.shiftKey)) return;
      event.preventDefault();
      open(belowElement(event.currentTarget));
    },
  };
}
