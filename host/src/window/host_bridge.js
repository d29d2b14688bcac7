// Runs at document creation in the page's main world, right after qwebchannel.js and inside the same
// closure, so the page sees only the frozen window.__KORVEL_HOST__ and never the channel itself.
const pending = new Map();
const listeners = new Map();
let nextRequest = 1;

const ready = new Promise((resolve) => {
  const connect = () => {
    // The transport is attached a moment after the document exists.
    if (typeof qt === "undefined" || !qt.webChannelTransport) {
      setTimeout(connect, 5);
      return;
    }
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const bridge = channel.objects.korvelBridge;
      bridge.replied.connect((id, ok, payload) => {
        const request = pending.get(id);
        if (!request) return;
        pending.delete(id);
        if (ok) request.resolve(JSON.parse(payload));
        else request.reject(new Error(payload));
      });
      bridge.hostEvent.connect((event, payload) => {
        const value = JSON.parse(payload);
        for (const handler of [...(listeners.get(event) ?? [])]) {
          try {
            handler(value);
          } catch (error) {
            console.error(error);
          }
        }
      });
      resolve(bridge);
    });
  };
  connect();
});

const call = (command, args) =>
  ready.then(
    (bridge) =>
      new Promise((resolve, reject) => {
        const id = nextRequest++;
        pending.set(id, { resolve, reject });
        bridge.call(id, String(command), JSON.stringify(args === undefined ? {} : args));
      }),
  );

// The host sends an event only to windows that asked for it; the first handler of a name asks, the last
// one to go tells the host to stop.
const on = async (event, handler) => {
  const name = String(event);
  const handlers = listeners.get(name) ?? new Set();
  if (handlers.size === 0) await call("listen_event", { event: name });
  handlers.add(handler);
  listeners.set(name, handlers);
  return async () => {
    if (!handlers.delete(handler) || handlers.size > 0) return;
    listeners.delete(name);
    await call("unlisten_event", { event: name });
  };
};

const host = Object.freeze({ call, on });

Object.defineProperty(window, "__KORVEL_HOST__", { value: host, writable: false, configurable: false });
