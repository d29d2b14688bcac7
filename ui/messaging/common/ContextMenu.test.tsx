import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ContextMenu, type MenuItem } from './ContextMenu';
import { clampInside, placePicker } from './placement';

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
