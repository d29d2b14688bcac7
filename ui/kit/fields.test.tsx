import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ChoiceField } from './fields';

const CHOICES = [
  { value: '', label: 'Sem responsável' },
  { value: '7', label: 'Bruno Costa' },
  { value: '9', label: 'Juliana Souza' },
];

describe('ChoiceField', () => {
  it.each([
    ['shown', false],
    ['hidden', true],
  ])(
    'is named by its label when the label is %s, and hands over the chosen value',
    async (_how, hidden) => {
      const onChange = vi.fn();
      render(
        <ChoiceField
          label="Responsável"
          labelHidden={hidden}
          value="7"
          choices={CHOICES}
          onChange={onChange}
        />,
      );
      const field = screen.getByRole('combobox', { name: 'Responsável' });
      expect(field).toHaveValue('7');
      await userEvent.selectOptions(field, 'Sem responsável');
      expect(onChange).toHaveBeenCalledWith('');
      expect(screen.queryAllByText('Responsável')).toHaveLength(hidden ? 0 : 1);
    },
  );

  it('offers nothing to choose while disabled', () => {
    render(<ChoiceField label="Som" value="9" choices={CHOICES} onChange={vi.fn()} disabled />);
    expect(screen.getByRole('combobox', { name: 'Som' })).toBeDisabled();
  });
});
