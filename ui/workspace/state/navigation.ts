import { createSlice } from './slice';

/** Where the window is: the module shown, the open conversation and the overlays. */
export interface NavigationState {
  module: string;
  activeChannelId: string | null;
  /** A message to bring into view once its conversation shows (a search hit chosen elsewhere). */
  messageToShow: { channelId: string; messageId: string } | null;
  /** An item a module is to open once it shows (a palette entry chosen elsewhere). */
  itemToShow: { module: string; id: string } | null;
  paletteOpen: boolean;
  infoUserId: string | null;
}

export function createNavigation() {
  const slice = createSlice<NavigationState>({
    module: 'chat',
    activeChannelId: null,
    messageToShow: null,
    itemToShow: null,
    paletteOpen: false,
    infoUserId: null,
  });

  const actions = {
    setModule: (module: string): void => {
      slice.set({ module });
    },
    messageShown: (): void => {
      slice.set({ messageToShow: null });
    },
    /** Shows the module, which then opens the item. */
    showItem: (module: string, id: string): void => {
      slice.set({ module, itemToShow: { module, id } });
    },
    itemShown: (): void => {
      slice.set({ itemToShow: null });
    },
    clearActiveChannel: (): void => {
      slice.set({ activeChannelId: null });
    },
    setPaletteOpen: (paletteOpen: boolean): void => {
      slice.set({ paletteOpen });
    },
    openUserInfo: (userId: string): void => {
      slice.set({ infoUserId: userId });
    },
    closeUserInfo: (): void => {
      slice.set({ infoUserId: null });
    },
  };

  /** Ctrl/Cmd+K toggles the palette anywhere in the window; Escape closes it. */
  function onShortcut(event: KeyboardEvent): void {
    const { paletteOpen } = slice.get();
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k') {
      event.preventDefault();
      actions.setPaletteOpen(!paletteOpen);
    } else if (event.key === 'Escape' && paletteOpen) {
      actions.setPaletteOpen(false);
    }
  }

  return { slice, actions, onShortcut };
}
