import { useVirtualizer } from '@tanstack/react-virtual';
import {
  forwardRef,
  memo,
  useCallback,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import type { GroupedItem } from './groupMessages';
import { neighbourMessage, type ListRow } from './listRows';

export const NEAR_TOP_PX = 120;
/** Fractional scroll positions leave a list that is at its end a pixel or two short of it. */
const AT_END_SLACK_PX = 4;

/** A row is drawn again only when its message or its focus changes, not on every scrolled frame. */
const MessageRow = memo(function MessageRow({
  item,
  focusable,
  renderMessage,
}: {
  item: GroupedItem;
  focusable: boolean;
  renderMessage: Props['renderMessage'];
}) {
  return renderMessage(item, focusable);
});
const ESTIMATED_ROW_PX = 72;

export interface MessageListHandle {
  scrollToBottom: () => void;
  distanceFromBottom: () => number;
  /** Centres a loaded message smoothly; false when it is not in the list. */
  jumpTo: (messageId: string) => boolean;
}

interface Props {
  rows: ListRow[];
  renderMessage: (item: GroupedItem, focusable: boolean) => ReactNode;
  onNearTop: () => void;
  busy: boolean;
}

/** The scrolling message list; only the rows near the viewport are in the page. */
export const MessageList = forwardRef<MessageListHandle, Props>(function MessageList(
  { rows, renderMessage, onNearTop, busy },
  handle,
) {
  const scroller = useRef<HTMLDivElement>(null);
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const pendingFocus = useRef<string | null>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ESTIMATED_ROW_PX,
    getItemKey: (index) => rows[index].key,
    overscan: 8,
    initialRect: { width: 800, height: 800 },
  });

  // Older messages put in front keep the message under the user's eyes in place.
  const first = useRef<{ key: string; start: number } | null>(null);
  const lastTop = useRef(0);
  useLayoutEffect(() => {
    const previous = first.current;
    const index = rows.findIndex((row) => row.kind === 'message');
    const startOf = (at: number) => virtualizer.measurementsCache.at(at)?.start ?? 0;
    first.current = index < 0 ? null : { key: rows[index].key, start: startOf(index) };
    if (!previous || previous.key === first.current?.key) return;
    const moved = rows.findIndex((row) => row.key === previous.key);
    if (moved > 0) virtualizer.scrollToOffset(lastTop.current + startOf(moved) - previous.start);
  }, [rows, virtualizer]);

  // A list read at its end stays at its end when the window (and so the list) shrinks.
  const atEnd = useRef(true);
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const observer = new ResizeObserver(() => {
      if (atEnd.current) element.scrollTop = element.scrollHeight;
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, []);

  const scrollToBottom = useCallback(() => {
    if (rows.length > 0) virtualizer.scrollToIndex(rows.length - 1, { align: 'end' });
    const element = scroller.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [rows.length, virtualizer]);

  useImperativeHandle(
    handle,
    () => ({
      scrollToBottom,
      distanceFromBottom: () => {
        const element = scroller.current;
        return element ? element.scrollHeight - element.scrollTop - element.clientHeight : 0;
      },
      jumpTo: (messageId) => {
        const index = rows.findIndex((row) => row.key === messageId);
        if (index < 0) return false;
        virtualizer.scrollToIndex(index, { align: 'center', behavior: 'smooth' });
        return true;
      },
    }),
    [rows, scrollToBottom, virtualizer],
  );

  const focusMessage = (messageId: string) => {
    setFocusedId(messageId);
    const element = scroller.current?.querySelector<HTMLElement>(
      `[data-mid="${CSS.escape(messageId)}"]`,
    );
    if (element) element.focus();
    else pendingFocus.current = messageId;
  };

  useLayoutEffect(() => {
    const wanted = pendingFocus.current;
    if (!wanted) return;
    const element = scroller.current?.querySelector<HTMLElement>(
      `[data-mid="${CSS.escape(wanted)}"]`,
    );
    if (element) {
      pendingFocus.current = null;
      element.focus();
    }
  });

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const article = (event.target as HTMLElement).closest<HTMLElement>('[data-mid]');
    if (article !== event.target) return;
    const from = rows.findIndex((row) => row.key === article.dataset.mid);
    const next = neighbourMessage(rows, from, event.key === 'ArrowDown' ? 1 : -1);
    event.preventDefault();
    if (next < 0) return;
    virtualizer.scrollToIndex(next, { align: 'auto' });
    focusMessage(rows[next].key);
  };

  const lastIndex = neighbourMessage(rows, rows.length, -1);
  const lastMessage = lastIndex < 0 ? null : rows[lastIndex].key;
  const rovingId = focusedId && rows.some((row) => row.key === focusedId) ? focusedId : lastMessage;

  return (
    <div
      ref={scroller}
      className="msg-list"
      role="feed"
      aria-label="Mensagens"
      aria-busy={busy}
      onScroll={(event) => {
        const element = event.currentTarget;
        lastTop.current = element.scrollTop;
        atEnd.current =
          element.scrollHeight - element.scrollTop - element.clientHeight <= AT_END_SLACK_PX;
        if (element.scrollTop < NEAR_TOP_PX) onNearTop();
      }}
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        const mid = (event.target as HTMLElement).dataset.mid;
        if (mid) setFocusedId(mid);
      }}
    >
      <div className="msg-list-inner" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((virtual) => {
          const row = rows[virtual.index];
          return (
            <div
              key={virtual.key}
              ref={virtualizer.measureElement}
              data-index={virtual.index}
              className="msg-row"
              style={{ transform: `translateY(${virtual.start}px)` }}
            >
              {row.kind === 'edge' && <div className="msg-edge">{row.text}</div>}
              {row.kind === 'day' && (
                <div className="msg-day">
                  <span>{row.label}</span>
                </div>
              )}
              {row.kind === 'message' && (
                <MessageRow
                  item={row.item}
                  focusable={row.key === rovingId}
                  renderMessage={renderMessage}
                />
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
});
