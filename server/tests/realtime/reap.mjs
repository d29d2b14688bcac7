// Processes a test file starts must not outlive it: the test runner ends a file that overruns its time with
// SIGTERM, and a server left behind keeps the test command's output open, so the command would never end.
const living = new Set();

function endAll() {
  for (const child of living) child.kill('SIGKILL');
  living.clear();
}

process.on('exit', endAll);
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, () => {
    endAll();
    process.exit(1);
  });
}

export function endWithThisProcess(child) {
  living.add(child);
  child.on('exit', () => living.delete(child));
  return child;
}
