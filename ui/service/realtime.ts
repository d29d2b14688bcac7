/**
 * The realtime channel (Socket.IO) is the next work item. Its callers are already wired: the client
 * opens it after `me` answers and the session closes it on sign-out or an expired session. Until the
 * socket exists these open and close nothing, and nothing pretends a connection is up.
 */
export function connectRealtime(): void {}

export function disconnectRealtime(): void {}
