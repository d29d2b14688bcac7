function withoutTrailingSlash(address: string): string {
  return address.replace(/\/+$/, '');
}

/** The one service address: fixed at build time for the host, the page's own origin on the web. */
export const API_BASE = withoutTrailingSlash(
  import.meta.env.VITE_API_BASE ? import.meta.env.VITE_API_BASE : window.location.origin,
);
