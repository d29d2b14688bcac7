import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { User } from '../service/records';
import { BOT_ID } from './people';
import { PersonPicker, toggled } from './PersonPicker';

const person = (id: string, name: string, changes: Partial<User> = {}): User => ({
  id,
  name,
  presence: 'available',
  ...changes,
});

const PEOPLE = [
  person('u-me', 'Zélia Prado', { role: 'Design' }),
  person('u-ana', 'Ana Souza', { role: 'Financeiro' }),
  person('u-bia', 'Beatriz Lima', { role: 'Suporte', department: 'Atendimento' }),
  person(BOT_ID, 'Assistente'),
];

function Many({ alreadyIn = [] }: { alreadyIn?: string[] }) {
  const [selection, setSelection] = useState<string[]>([]);
  return (
    <PersonPicker
      people={PEOPLE}
      meId="u-me"
      searchLabel="Buscar"
      fields={['name', 'role', 'department']}
      choice={{
        kind: 'many',
        selection,
        onToggle: (id) => setSelection((list) => toggled(list, id)),
        chipsLabel: 'Escolhidas',
        alreadyIn,
      }}
    />
  );
}

const listed = () =>
  screen
    .getAllByRole('button')
    .filter((button) => button.classList.contains('kit-person'))
    .map((button) => button.textContent);

describe('PersonPicker', () => {
  it('finds people by any field, without accents, never the assistant, the user first when asked', async () => {
    const user = userEvent.setup();
    const { rerender } = render(
      <PersonPicker
        people={PEOPLE}
        meId="u-me"
        searchLabel="Buscar"
        fields={['name', 'role', 'department']}
        meFirst
        choice={{ kind: 'one', onPick: vi.fn(), busyId: null, busyText: 'Enviando…' }}
      />,
    );
    expect(listed()).toEqual([
      'Zélia Prado (Você)Design',
      'Ana SouzaFinanceiro',
      'Beatriz LimaSuporte',
    ]);
    await user.type(screen.getByRole('textbox', { name: 'Buscar' }), 'atendimento');
    expect(listed()).toEqual(['Beatriz LimaSuporte']);
    await user.clear(screen.getByRole('textbox', { name: 'Buscar' }));
    await user.type(screen.getByRole('textbox', { name: 'Buscar' }), 'zelia');
    expect(listed()).toEqual(['Zélia Prado (Você)Design']);
    await user.type(screen.getByRole('textbox', { name: 'Buscar' }), 'x');
    expect(screen.getByText('Nenhuma pessoa encontrada.')).toBeInTheDocument();

    rerender(
      <PersonPicker
        people={PEOPLE}
        meId="u-me"
        searchLabel="Buscar"
        fields={['name']}
        choice={{ kind: 'one', onPick: vi.fn(), busyId: 'u-ana', busyText: 'Enviando…' }}
      />,
    );
    await user.clear(screen.getByRole('textbox', { name: 'Buscar' }));
    // While one person is acted on, nobody else can be picked.
    expect(screen.getByRole('button', { name: /^Ana Souza/ })).toHaveTextContent('Enviando…');
    expect(screen.getAllByRole('button').filter((b) => !b.hasAttribute('disabled'))).toEqual([]);
  });

  it('toggles several people through their rows and chips, and offers nobody already in', async () => {
    const user = userEvent.setup();
    render(<Many alreadyIn={['u-bia']} />);
    const bia = screen.getByRole('button', { name: /^Beatriz Lima/ });
    expect(bia).toBeDisabled();
    expect(bia).toHaveTextContent('Participa');

    await user.click(screen.getByRole('button', { name: /^Ana Souza/ }));
    await user.click(screen.getByRole('button', { name: /^Zélia Prado/ }));
    expect(screen.getByRole('button', { name: /^Ana Souza/ })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    const chips = screen.getByRole('list', { name: 'Escolhidas' });
    expect(chips).toHaveTextContent('Ana');
    expect(chips).toHaveTextContent('Zélia');

    await user.click(screen.getByRole('button', { name: 'Remover Ana Souza' }));
    expect(screen.getByRole('button', { name: /^Ana Souza/ })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
    expect(screen.getByRole('list', { name: 'Escolhidas' })).not.toHaveTextContent('Ana');
  });
});
