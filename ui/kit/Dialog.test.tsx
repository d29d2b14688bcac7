import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Dialog } from './Dialog';

function Opener({ onOuterEscape }: { onOuterEscape: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <div
      onKeyDown={(event) => {
        if (event.key === 'Escape') onOuterEscape();
      }}
    >
      <button type="button" onClick={() => setOpen(true)}>
        Abrir
      </button>
      {open && (
        <Dialog title="Renomear" onClose={() => setOpen(false)} footer={<span>Rodapé</span>}>
          <input aria-label="Somente leitura" readOnly />
          <input aria-label="Nome" />
          <button type="button">Salvar</button>
        </Dialog>
      )}
    </div>
  );
}

describe('Dialog', () => {
  it('focuses the first field to fill in, keeps Tab inside and gives the focus back on Escape', async () => {
    const user = userEvent.setup();
    const outer = vi.fn();
    const onWindowKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') outer();
    };
    window.addEventListener('keydown', onWindowKey);
    render(<Opener onOuterEscape={outer} />);
    const opener = screen.getByRole('button', { name: 'Abrir' });
    await user.click(opener);

    const dialog = screen.getByRole('dialog', { name: 'Renomear' });
    expect(screen.getByRole('textbox', { name: 'Nome' })).toHaveFocus();
    expect(dialog).toHaveTextContent('Rodapé');

    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    await user.tab();
    expect(screen.getByRole('button', { name: 'Fechar' })).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole('button', { name: 'Salvar' })).toHaveFocus();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opener).toHaveFocus();
    // The Escape that closed the dialog reaches nothing underneath it.
    expect(outer).not.toHaveBeenCalled();
    window.removeEventListener('keydown', onWindowKey);
  });

  it.each([
    ['a press on the dimmed layer', true],
    ['a press inside the dialog', false],
  ])('closes on %s: %s', (_label, outside) => {
    const onClose = vi.fn();
    render(
      <Dialog title="Detalhes" onClose={onClose}>
        <p>Conteúdo</p>
      </Dialog>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Detalhes' });
    const target = outside ? (dialog.parentElement as HTMLElement) : screen.getByText('Conteúdo');
    fireEvent.mouseDown(target);
    expect(onClose).toHaveBeenCalledTimes(outside ? 1 : 0);
  });
});
