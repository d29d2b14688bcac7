import { apiGet, apiPost } from '../http';
import { postNothing } from './post';
import { withQuery } from './query';

export interface Whiteboard {
  id: string;
  name: string;
  ownedByMe: boolean;
  [member: string]: unknown;
}

export type OfficeKind = 'document' | 'spreadsheet';

export interface OfficeFile {
  id: string;
  name: string;
  kind?: OfficeKind;
  content?: unknown;
  [member: string]: unknown;
}

const boardPath = (id: string) => `/api/korvel/whiteboards/${id}`;
const officePath = (id: string) => `/api/korvel/office/files/${id}`;

export const documents = {
  listWhiteboards: () => apiGet<Whiteboard[]>('/api/korvel/whiteboards'),
  createWhiteboard: (name: string) => apiPost<Whiteboard>('/api/korvel/whiteboards', { name }),
  renameWhiteboard: (id: string, name: string) => postNothing(boardPath(id), { name }),
  deleteWhiteboard: (id: string) => postNothing(`${boardPath(id)}/delete`),
  getWhiteboardScene: (id: string) => apiGet<{ scene: unknown }>(`${boardPath(id)}/scene`),
  saveWhiteboardScene: (id: string, scene: unknown) =>
    postNothing(`${boardPath(id)}/scene`, { scene }),
  // The kind goes into the query as it is: the service's kinds are plain words.
  listOfficeFiles: (kind?: OfficeKind) =>
    apiGet<OfficeFile[]>(withQuery('/api/korvel/office/files', { kind }, false)),
  createOfficeFile: (kind: OfficeKind, name: string, content?: unknown) =>
    apiPost<OfficeFile>('/api/korvel/office/files', { kind, name, content }),
  renameOfficeFile: (id: string, name: string) => postNothing(officePath(id), { name }),
  deleteOfficeFile: (id: string) => postNothing(`${officePath(id)}/delete`),
  getOfficeFile: (id: string) => apiGet<OfficeFile>(officePath(id)),
  saveOfficeFile: (id: string, content: unknown) =>
    postNothing(`${officePath(id)}/content`, { content }),
};
