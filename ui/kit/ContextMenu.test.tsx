import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { describe, expect, it, vi } from 'vitest';
import { ContextMenu, menuTrigger, type MenuItem } from './ContextMenu';
import { clampInside, placePicker, type Point } from './placement';

function renderMenu(items: MenuItem[]) {
  const onClose = vi.fn();
  render(
    <>
      <button type="button">fora</button>
      <ContextMenu pos={{ x: 10, y: 10 }} items={items} onClose={onClose} />
    </>,
  );
  return { onClose, user: userEvent.setup() };
}

describe('ContextMenu', () => {
  it('focuses the first enabled entry and wraps with the arrows, skipping disabled ones', async () => {
    const { user } = renderMenu([
      { label: 'Desligada', disabled: true },
      { label: 'Um' },
      { type: 'sep' },
      { label: 'Dois' },
    ]);
    expect(screen.getByRole('menuitem', { name: 'Um' })).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('menuitem', { name: 'Dois' })).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('menuitem', { name: 'Um' })).toHaveFocus();
    await user.keyboard('{ArrowUp}');
    expect(screen.getByRole('menuitem', { name: 'Dois' })).toHaveFocus();
    await user.keyboard('{Home}');
    expect(screen.getByRole('menuitem', { name: 'Um' })).toHaveFocus();
  });

  it('runs an entry and closes; disabled entries and submenu heads do nothing', async () => {
    const run = vi.fn();
    const off = vi.fn();
    const { user, onClose } = renderMenu([
      { label: 'Fazer', onClick: run },
      { label: 'Não', disabled: true, onClick: off },
      { label: 'Mover para', submenu: [{ label: 'Favoritos', checked: true, onClick: run }] },
    ]);
    await user.click(screen.getByRole('menuitem', { name: 'Não' }));
    await user.click(screen.getByRole('menuitem', { name: 'Mover para' }));
    expect(onClose).not.toHaveBeenCalled();
    await user.hover(screen.getByRole('menuitem', { name: 'Mover para' }));
    const favourite = screen.getByRole('menuitemcheckbox', { name: 'Favoritos' });
    expect(favourite).toHaveAttribute('aria-checked', 'true');
    await user.click(favourite);
    expect(run).toHaveBeenCalledTimes(1);
    expect(off).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('closes on Escape and on a click outside', async () => {
    const { user, onClose } = renderMenu([{ label: 'Um' }]);
    await user.keyboard('{Escape}');
    await user.click(screen.getByRole('button', { name: 'fora' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

/**
 * A row whose menu mounts while the opening event is still on its way up, as a browser does when
 * it renders a discrete event's update before the event reaches the window.
 */
function RowWithMenu({ onRun }: { onRun: () => void }) {
  const [pos, setPos] = useState<Point | null>(null);
  const open = (at: Point) => {
    flushSync(() => {
      setPos(at);
    });
  };
  return (
    <>
      <button type="button">fora</button>
      <button type="button" {...menuTrigger(open)}>
        linha
      </button>
      {pos && (
        <ContextMenu
          pos={pos}
          items={[{ label: 'Ativar mudo', onClick: onRun }]}
          onClose={() => {
            setPos(null);
          }}
        />
      )}
    </>
  );
}

type Step = (row: HTMLElement) => void;
const press: Step = (row) => fireEvent.mouseDown(row, { button: 2, clientX: 40, clientY: 30 });
const release: Step = (row) => fireEvent.mouseUp(row, { button: 2, clientX: 40, clientY: 30 });
const menuEvent: Step = (row) =>
  fireEvent.contextMenu(row, { button: 2, clientX: 40, clientY: 30 });

describe('ContextMenu dismissal', () => {
  it.each<[string, Step[]]>([
    ['contextmenu on mouse-down (Linux, macOS)', [press, menuEvent, release]],
    ['contextmenu on mouse-up (Windows)', [press, release, menuEvent]],
    ['context-menu key', [(row) => fireEvent.keyDown(row, { key: 'ContextMenu' })]],
    ['Shift+F10', [(row) => fireEvent.keyDown(row, { key: 'F10', shiftKey: true })]],
    ['contextmenu raised by the keyboard', [(row) => fireEvent.contextMenu(row, { button: 0 })]],
  ])('stays open after the press that opened it: %s', async (_order, steps) => {
    const onRun = vi.fn();
    render(<RowWithMenu onRun={onRun} />);
    const row = screen.getByRole('button', { name: 'linha' });
    for (const step of steps) step(row);
    const entry = screen.getByRole('menuitem', { name: 'Ativar mudo' });
    expect(entry).toHaveFocus();
    await userEvent.setup().click(entry);
    expect(onRun).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('closes on the next press outside, left or right, and not on one inside', () => {
    render(<RowWithMenu onRun={vi.fn()} />);
    const row = screen.getByRole('button', { name: 'linha' });
    const outside = screen.getByRole('button', { name: 'fora' });
    for (const step of [press, menuEvent, release]) step(row);
    fireEvent.mouseDown(screen.getByRole('menu'));
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.mouseDown(outside);
    expect(screen.queryByRole('menu')).toBeNull();

    for (const step of [press, menuEvent, release]) step(row);
    fireEvent.contextMenu(outside);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('opens a keyboard menu under the row, a pointer menu at the pointer', () => {
    const open = vi.fn();
    render(
      <button type="button" {...menuTrigger(open)}>
        linha
      </button>,
    );
    const row = screen.getByRole('button', { name: 'linha' });
    row.getBoundingClientRect = () => DOMRect.fromRect({ x: 100, y: 50, width: 200, height: 40 });
    fireEvent.contextMenu(row, { button: 2, clientX: 150, clientY: 60 });
    fireEvent.keyDown(row, { key: 'F10', shiftKey: true });
    fireEvent.keyDown(row, { key: 'F10' });
    expect(open.mock.calls).toEqual([[{ x: 150, y: 60 }], [{ x: 108, y: 90 }]]);
  });
});

describe('placement', () => {
  const view = { width: 1000, height: 800 };
  it.each([
    ['inside stays', { x: 100, y: 100 }, { x: 100, y: 100 }],
    ['bottom-right corner moves in', { x: 990, y: 790 }, { x: 792, y: 592 }],
    ['never above or left of the margin', { x: -50, y: -50 }, { x: 8, y: 8 }],
  ])('menu: %s', (_case, pos, placed) => {
    expect(clampInside(pos, { width: 200, height: 200 }, view)).toEqual(placed);
  });

  it('a picker near the bottom opens above its anchor', () => {
    expect(placePicker({ x: 100, y: 700 }, { width: 300, height: 300 }, view)).toEqual({
      x: 100,
      y: 392,
    });
    expect(placePicker({ x: 100, y: 100 }, { width: 300, height: 300 }, view)).toEqual({
      x: 100,
      y: 100,
    });
  });
});
