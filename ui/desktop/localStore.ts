/** Web storage that reads as "absent" when the browser refuses access (private modes, disabled storage). */
export function readLocal(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeLocal(key: string, value: string): void {
  window.localStorage.setItem(key, value);
}

export function removeLocal(key: string): void {
  window.localStorage.removeItem(key);
}
