import type { Attachment } from '../../service/records';

export const AUDIO_EXTS = ['m4a', 'mp3', 'wav', 'aac', 'ogg', 'opus', 'webm', 'caf', 'amr'];

const COLORS: Readonly<Partial<Record<string, string>>> = {
  pdf: '#ff453a',
  doc: '#0a84ff',
  docx: '#0a84ff',
  xlsx: '#30d158',
  sheet: '#30d158',
  fig: '#bf5af2',
  image: '#ff9f0a',
  link: '#5b6bff',
};

export function extensionOf(attachment: Pick<Attachment, 'ext' | 'name'>): string {
  const { ext, name } = attachment;
  if (ext) return ext.toLowerCase();
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function isAudioAttachment(attachment: Attachment): boolean {
  return AUDIO_EXTS.includes(extensionOf(attachment));
}

export function attachColor(attachment: Attachment): string {
  return COLORS[attachment.ext ?? ''] ?? COLORS[attachment.kind] ?? '#5b6bff';
}

export type FileKind = 'image' | 'doc' | 'sheet' | 'pdf' | 'video' | 'other';

const KIND_BY_EXT: Readonly<Partial<Record<string, FileKind>>> = {
  pdf: 'pdf',
  doc: 'doc',
  docx: 'doc',
  txt: 'doc',
  rtf: 'doc',
  pages: 'doc',
  xls: 'sheet',
  xlsx: 'sheet',
  csv: 'sheet',
  numbers: 'sheet',
  mp4: 'video',
  mov: 'video',
  avi: 'video',
  mkv: 'video',
  webm: 'video',
};

export function kindOf(attachment: Attachment): FileKind {
  if (attachment.kind === 'image') return 'image';
  return KIND_BY_EXT[extensionOf(attachment)] ?? 'other';
}

export function shortExt(attachment: Attachment): string {
  return (attachment.ext || 'file').toUpperCase().slice(0, 4);
}
