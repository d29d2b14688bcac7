/** Values fixed when the UI is built (Vite environment); the host build and the web build may differ. */

function withoutTrailingSlash(address: string): string {
  return address.replace(/\/+$/, '');
}

/** The one service address: fixed at build time for the host, the page's own origin on the web. */
export const API_BASE = withoutTrailingSlash(
  import.meta.env.VITE_API_BASE ? import.meta.env.VITE_API_BASE : window.location.origin,
);

/** The one person who may open the communicator's administration, held in lower case. */
export const COMMUNICATOR_ADMIN_EMAIL = (
  import.meta.env.VITE_COMMUNICATOR_ADMIN_EMAIL ?? 'admin@demo.korvel.test'
)
  .trim()
  .toLowerCase();
