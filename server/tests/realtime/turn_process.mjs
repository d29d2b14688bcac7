// Starts a throw-away TURN server on this machine (UDP and TCP on one port, loopback only) that checks the
// time-limited credentials the service hands out against the shared secret, and relays between loopback
// addresses.
import { execFile, spawn } from 'node:child_process';
import { connect } from 'node:net';
import { promisify } from 'node:util';
import { endWithThisProcess } from './reap.mjs';
import { freePort } from './redis_process.mjs';

const START_TIMEOUT_MS = 15_000;

function listening(port) {
  return new Promise((resolve) => {
    const probe = connect(port, '127.0.0.1');
    probe.once('connect', () => {
      probe.destroy();
      resolve(true);
    });
    probe.once('error', () => resolve(false));
  });
}

export async function startTurn(secret) {
  const port = await freePort();
  // The relay ports: a block of its own above the port, so two test files do not share one.
  const minPort = 40000 + (port % 20000);
  const child = endWithThisProcess(
    spawn(
      'turnserver',
      [
        ...[
          '--listening-ip',
          '127.0.0.1',
          '--relay-ip',
          '127.0.0.1',
          '--listening-port',
          String(port),
        ],
        ...['--min-port', String(minPort), '--max-port', String(minPort + 50)],
        ...['--use-auth-secret', '--static-auth-secret', secret, '--realm', 'korvel.test'],
        ...['--no-tls', '--no-dtls', '--no-cli', '--fingerprint', '--allow-loopback-peers'],
        ...['--no-stdout-log', '--log-file', '/dev/null', '--pidfile', '/dev/null'],
      ],
      { stdio: ['ignore', 'ignore', 'pipe'] },
    ),
  );
  // Kept to explain a failed start (it also notes transports this machine lacks, which is harmless).
  let errors = '';
  child.stderr.on('data', (chunk) => {
    errors = (errors + chunk).slice(-2000);
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const started = Date.now();
  while (!(await listening(port))) {
    if (child.exitCode !== null || Date.now() - started > START_TIMEOUT_MS) {
      child.kill('SIGKILL');
      throw new Error(`turnserver did not start: ${errors}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    url: `turn:127.0.0.1:${port}?transport=udp`,
    // Two clients of the TURN server send each other a message through their relays; true when both
    // allocations were granted and the message went through.
    async relays(username, credential) {
      try {
        const { stdout, stderr } = await promisify(execFile)(
          'turnutils_uclient',
          [
            '-y',
            '-n',
            '1',
            '-m',
            '1',
            '-p',
            String(port),
            '-u',
            username,
            '-w',
            credential,
            '127.0.0.1',
          ],
          { timeout: 30_000 },
        );
        return /tot_recv_bytes ~ [1-9]/.test(stdout + stderr);
      } catch {
        return false;
      }
    },
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      await exited;
    },
  };
}
