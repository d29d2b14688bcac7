import type { User } from '../../service/records';
import type { ProfileChanges } from '../../service/client';

export const MAX_AVATAR_BYTES = 10_485_760;

export function splitName(name: string): { first: string; last: string } {
  const [first = '', ...rest] = name.trim().split(/\s+/).filter(Boolean);
  return { first, last: rest.join(' ') };
}

export interface ProfileForm {
  firstName: string;
  lastName: string;
  phone: string;
}

export function profileFormOf(me: User): ProfileForm {
  const { first, last } = splitName(me.name);
  return { firstName: first, lastName: last, phone: me.phone ?? '' };
}

function trimmed(form: ProfileForm): ProfileForm {
  return {
    firstName: form.firstName.trim(),
    lastName: form.lastName.trim(),
    phone: form.phone.trim(),
  };
}

export function canSave(start: ProfileForm, form: ProfileForm, saving: boolean): boolean {
  const before = trimmed(start);
  const now = trimmed(form);
  const changed =
    now.firstName !== before.firstName ||
    now.lastName !== before.lastName ||
    now.phone !== before.phone;
  return now.firstName !== '' && changed && !saving;
}

/** The phone receives sign-in codes: changing or clearing it takes the account's password. */
export function phoneChanged(start: ProfileForm, form: ProfileForm): boolean {
  return trimmed(start).phone !== trimmed(form).phone;
}

export function saveProblem(form: ProfileForm): string | null {
  return form.firstName.trim() === '' ? 'O nome é obrigatório.' : null;
}

/** An empty phone is left out of what is sent. */
export function profileChanges(form: ProfileForm): ProfileChanges {
  const { firstName, lastName, phone } = trimmed(form);
  return phone ? { firstName, lastName, phone } : { firstName, lastName };
}

export function previewName(form: ProfileForm, currentName: string): string {
  return `${form.firstName.trim()} ${form.lastName.trim()}`.trim() || currentName;
}

/** Checked before anything is sent. */
export function avatarProblem(file: Pick<File, 'type' | 'size'>): string | null {
  if (!file.type.startsWith('image/')) return 'Selecione um arquivo de imagem.';
  if (file.size > MAX_AVATAR_BYTES) return 'A imagem deve ter no máximo 10 MB.';
  return null;
}
