import { MoreHorizontal, Settings } from 'lucide-react';
import { useEffect, useId, useRef, useState, type FocusEvent, type MouseEvent } from 'react';
import type { User } from '../service/records';
import { Avatar } from '../kit/Avatar';
import { presenceLabel } from '../workspace/presence';
import { badgeText, type RailEntry } from './railModel';
import { moreMenuTop } from './railOverflow';
import { useDismiss } from './useDismiss';
import { useFocusReturn } from './useFocusReturn';
import { useRailOverflow } from './useRailOverflow';
import './Rail.css';

type Button = Extract<RailEntry, { kind: 'button' }>;

interface Props {
  entries: RailEntry[];
  me: User;
  onSelect: (id: string) => void;
  onOpenSettings: () => void;
  onOpenPresence: () => void;
}

interface Tip {
  label: string;
  left: number;
  top: number;
}

/**
 * Drawn over the button but outside it, so the button's name stays the tooltip's text; assistive
 * technology hears the count as the button's description instead of a stray number.
 */
function Badge({ id, count }: { id: string; count: number }) {
  return count > 0 ? (
    <span className="rail-badge" id={id} aria-hidden="true">
      {badgeText(count)}
    </span>
  ) : null;
}

function badgeProps(id: string, count: number) {
  return count > 0 ? { 'aria-describedby': id } : {};
}

/** The module rail: buttons that fit, "Mais" for the rest, settings and the user's avatar. */
export function Rail({ entries, me, onSelect, onOpenSettings, onOpenPresence }: Props) {
  const { railRef, visible } = useRailOverflow(entries);
  const [tip, setTip] = useState<Tip | null>(null);
  const [more, setMore] = useState<{ top: number; height: number; left: number } | null>(null);
  const moreRef = useRef<HTMLDivElement>(null);
  const idPrefix = useId();
  const badgeId = (id: string) => `${idPrefix}-${id}-badge`;
  const presenceId = `${idPrefix}-presence`;
  const shown = entries.slice(0, visible);
  const hidden = entries.slice(visible).filter((entry): entry is Button => entry.kind === 'button');
  const hiddenBadge = hidden.reduce((sum, entry) => sum + entry.badge, 0);

  useEffect(() => {
    const hide = () => {
      setTip(null);
    };
    window.addEventListener('resize', hide);
    return () => {
      window.removeEventListener('resize', hide);
    };
  }, []);
  useDismiss(moreRef, () => {
    setMore(null);
  });
  useFocusReturn(more !== null);
  useEffect(() => {
    if (more) moreRef.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [more]);

  const tipProps = (label: string) => {
    const show = (event: MouseEvent<HTMLElement> | FocusEvent<HTMLElement>) => {
      const box = event.currentTarget.getBoundingClientRect();
      setTip({ label, left: box.right + 10, top: box.top + box.height / 2 });
    };
    const hide = () => {
      setTip(null);
    };
    return { onMouseEnter: show, onFocus: show, onMouseLeave: hide, onBlur: hide };
  };

  const toggleMore = (event: MouseEvent<HTMLButtonElement>) => {
    if (more) {
      setMore(null);
      return;
    }
    const box = event.currentTarget.getBoundingClientRect();
    setMore({ ...moreMenuTop(box.top, hidden.length, window.innerHeight), left: box.right + 8 });
  };

  return (
    <nav className="rail" aria-label="Módulos">
      <div className="rail-modules" ref={railRef}>
        {shown.map((entry) =>
          entry.kind === 'separator' ? (
            <div
              key={entry.id}
              className="rail-separator"
              data-rail-entry="separator"
              role="separator"
            />
          ) : (
            <div key={entry.id} className="rail-slot" data-rail-entry="button">
              <button
                type="button"
                className={`rail-button${entry.active ? ' active' : ''}`}
                aria-label={entry.label}
                {...badgeProps(badgeId(entry.id), entry.badge)}
                aria-current={entry.active ? 'page' : undefined}
                onClick={() => {
                  onSelect(entry.id);
                }}
                {...tipProps(entry.label)}
              >
                <entry.icon size={20} aria-hidden="true" />
              </button>
              <Badge id={badgeId(entry.id)} count={entry.badge} />
            </div>
          ),
        )}
        {hidden.length > 0 && (
          <div className="rail-more" ref={moreRef}>
            <button
              type="button"
              className="rail-button"
              aria-label="Mais"
              {...badgeProps(badgeId('more'), hiddenBadge)}
              aria-haspopup="menu"
              aria-expanded={more !== null}
              onClick={toggleMore}
              {...tipProps('Mais')}
            >
              <MoreHorizontal size={20} aria-hidden="true" />
            </button>
            <Badge id={badgeId('more')} count={hiddenBadge} />
            {more && (
              <div
                className="rail-more-menu"
                role="menu"
                aria-label="Mais"
                style={{ top: more.top, left: more.left, maxHeight: more.height }}
              >
                {hidden.map((entry) => (
                  <button
                    key={entry.id}
                    type="button"
                    role="menuitem"
                    className="rail-more-item"
                    onClick={() => {
                      onSelect(entry.id);
                      setMore(null);
                    }}
                  >
                    <entry.icon size={18} aria-hidden="true" />
                    <span>{entry.label}</span>
                    {entry.badge > 0 && (
                      <span className="rail-badge inline">{badgeText(entry.badge)}</span>
                    )}
                  </button>
                ))}
              </div>
            )}
          </div>
        )}
      </div>
      <div className="rail-footer">
        <button
          type="button"
          className="rail-button"
          aria-label="Configurações"
          onClick={onOpenSettings}
          {...tipProps('Configurações')}
        >
          <Settings size={20} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="rail-button rail-me"
          aria-label={me.name}
          aria-describedby={presenceId}
          aria-haspopup="menu"
          onClick={onOpenPresence}
          {...tipProps(me.name)}
        >
          <Avatar user={me} size={34} />
        </button>
        {/* The dot's colour, in words. */}
        <span id={presenceId} hidden>
          {presenceLabel(me.presence)}
        </span>
      </div>
      {tip && (
        <div className="rail-tooltip" role="tooltip" style={{ left: tip.left, top: tip.top }}>
          {tip.label}
        </div>
      )}
    </nav>
  );
}
