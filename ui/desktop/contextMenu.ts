const NATIVE_MENU_ALLOWED = 'input, textarea, .selectable';

/** The web view's own menu (reload, inspect…) makes no sense in a desktop window, except for editing text. */
export function suppressNativeContextMenu(target: Document = document): void {
  target.addEventListener('contextmenu', (event) => {
    const element = event.target;
    if (element instanceof Element && element.closest(NATIVE_MENU_ALLOWED)) return;
    event.preventDefault();
  });
}
