// What a run has started, stopped by pid in the reverse order: at the end, on failure and on Ctrl-C. Each
// resource has `pid` and `stop()`; a stop that does not finish in time ends with SIGKILL to that pid.
const STOP_TIMEOUT_MS = 30_000;

async function stopWithin(resource) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(true), STOP_TIMEOUT_MS);
  });
  const timedOut = await Promise.race([resource.stop().then(() => false), late]);
  clearTimeout(timer);
  if (!timedOut) return;
  process.stderr.write(`  pid ${resource.pid} did not stop in time: killed\n`);
  try {
    process.kill(resource.pid, 'SIGKILL');
  } catch {
    // gone meanwhile
  }
}

export function createResources() {
  const held = [];
  return {
    hold(resource) {
      held.push(resource);
      return resource;
    },
    async release(resource) {
      const index = held.indexOf(resource);
      if (index >= 0) held.splice(index, 1);
      await stopWithin(resource);
    },
    async releaseAll() {
      while (held.length > 0) await stopWithin(held.pop());
    },
  };
}
