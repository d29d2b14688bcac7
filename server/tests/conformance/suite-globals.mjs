// The protocol suites are written to run in a browser too: under Node they expect `chai` (with its
// string assertions) and a WebSocket that also has ws's `.on()` as globals. `fetch` is Node's own.
import chai from 'chai';
import chaiString from 'chai-string';
import { WebSocket } from 'ws';

chai.use(chaiString);

globalThis.chai = chai;
globalThis.WebSocket = WebSocket;
