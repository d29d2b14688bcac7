export type Presence = 'available' | 'busy' | 'dnd' | 'away' | 'offline';

export interface User {
  id: string;
  name: string;
  email?: string;
  initials?: string;
  avatar?: string;
  presence: Presence;
  statusText?: string;
  role?: string;
  department?: string;
  phone?: string;
  company?: string;
  external?: boolean;
  permissions?: string[];
  roles?: string[];
}
