/** Toast windows get their content with the attention features; until then the window stays empty. */
export function MeetingToast() {
  return null;
}
