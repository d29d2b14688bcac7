// Runs at document creation in the page's main world, right after qwebchannel.js and inside the same
// closure, so the page sees only the frozen window.__KORVEL_HOST__ and never the channel itself.
const pending = new Map();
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
      resolve(bridge);
    });
  };
  connect();
});

const host = Object.freeze({
  call(command, args) {
    return ready.then(
      (bridge) =>
        new Promise((resolve, reject) => {
          const id = nextRequest++;
          pending.set(id, { resolve, reject });
          bridge.call(id, String(command), JSON.stringify(args === undefined ? {} : args));
        }),
    );
  },
});

Object.defineProperty(window, "__KORVEL_HOST__", { value: host, writable: false, configurable: false });
