/** A row of the settings' list of modules: the module's id, its name and what it holds. */
export interface MenuItem {
  key: string;
  t: string;
  d: string;
}
