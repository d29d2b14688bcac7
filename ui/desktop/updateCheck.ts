/** Asks the update banner to check for a new version now. */
export const CHECK_UPDATE_EVENT = 'korvel:check-update';

export function requestUpdateCheck(): void {
  window.dispatchEvent(new Event(CHECK_UPDATE_EVENT));
}
