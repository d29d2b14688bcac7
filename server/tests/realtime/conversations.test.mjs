// The live side of conversations with the real client: what sending, changing and reading messages tells
// the conversation's room, and sockets following membership changes at once.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { io } from "socket.io-client";
import { DEMO_PASSWORD, once, signIn, startServer } from "./server_process.mjs";

// Long enough for an event that was wrongly sent to arrive.
const QUIET_MS = 400;
const people = {
  bruno: "bruno.costa",
  juliana: "juliana.souza",
  camila: "camila.ferreira",
  lucas: "lucas.oliveira",
  tatiane: "tatiane.rocha",
};

let folder;
let server;
const tokens = {};
const ids = {};
const open = new Set();

async function call(person, method, path, body) {
  const response = await fetch(`${server.url}${path}`, {
    method,
    headers: {
      "Content-Type": "application/json",
      Authorization: `Bearer ${tokens[person]}`,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  assert.ok(response.ok, `${method} ${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function conversationNamed(person, name) {
  const channels = await call(person, "GET", "/api/korvel/channels");
  return channels.find((c) => c.name === name).id;
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), "korvel-conversations-"));
  server = await startServer(
    ["--seed", "demo", "--demo-password", DEMO_PASSWORD],
    {
      database: join(folder, "korvel.db"),
    },
  );
  for (const [person, local] of Object.entries(people)) {
    const response = await fetch(`${server.url}/api/membership/auth/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        username: `${local}@demo.korvel.test`,
        password: DEMO_PASSWORD,
      }),
    });
    const { data } = await response.json();
    tokens[person] = data.access_token;
    ids[person] = data.user.id;
  }
  assert.ok(await signIn(server.url, "bruno.costa@demo.korvel.test"));
});
after(async () => {
  for (const socket of open) socket.disconnect();
  await server.stop();
  rmSync(folder, { recursive: true, force: true });
});

async function connect(person) {
  const socket = io(server.url, {
    forceNew: true,
    reconnection: false,
    transports: ["websocket"],
    auth: { token: tokens[person] },
  });
  socket.received = [];
  socket.onAny((event, ...args) => socket.received.push({ event, args }));
  open.add(socket);
  await once(socket, "connect");
  return socket;
}

function eventually(socket, event, matches = () => true, timeout = 20000) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = setInterval(() => {
      const hit = socket.received.find(
        (e) => e.event === event && matches(e.args[0]),
      );
      if (hit || Date.now() - started > timeout) {
        clearInterval(poll);
        if (hit) resolve(hit.args[0]);
        else reject(new Error(`no ${event} within ${timeout} ms`));
      }
    }, 20);
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const texts = (socket) =>
  socket.received
    .filter((e) => e.event === "korvel:message")
    .map((e) => e.args[0].text);

describe("conversation events", () => {
  it("sends every change of a message to the room, the author included", async () => {
    const [bruno, juliana] = [await connect("bruno"), await connect("juliana")];
    const room = await conversationNamed("bruno", "atendimento");
    const sent = await call(
      "bruno",
      "POST",
      `/api/korvel/channels/${room}/messages`,
      {
        text: "Chegou o lote de becas",
        mentionIds: [ids.juliana],
      },
    );
    for (const socket of [bruno, juliana]) {
      const message = await eventually(
        socket,
        "korvel:message",
        (m) => m.id === sent.id,
      );
      assert.equal(message.channelId, room);
      assert.equal(message.authorId, ids.bruno);
      assert.equal(message.text, "Chegou o lote de becas");
    }
    const id = sent.id;
    await call("bruno", "POST", `/api/korvel/messages/${id}`, {
      text: "Chegou o lote de becas!",
    });
    assert.deepEqual(await eventually(juliana, "korvel:message-edit"), {
      messageId: id,
      text: "Chegou o lote de becas!",
    });
    await call("juliana", "POST", `/api/korvel/messages/${id}/pin`, {
      pinned: true,
    });
    assert.deepEqual(await eventually(bruno, "korvel:message-pin"), {
      messageId: id,
      pinned: true,
    });
    await call("juliana", "POST", `/api/korvel/messages/${id}/reactions`, {
      emoji: "🎉",
    });
    assert.deepEqual(await eventually(bruno, "korvel:reaction"), {
      messageId: id,
      userId: ids.juliana,
      emoji: "🎉",
      added: true,
    });
    await call("juliana", "POST", `/api/korvel/channels/${room}/read`);
    const read = await eventually(
      bruno,
      "korvel:read",
      (r) => r.userId === ids.juliana,
    );
    assert.equal(read.channelId, room);
    assert.ok(read.readAt >= sent.ts);
    await call("bruno", "POST", `/api/korvel/messages/${id}/delete`);
    assert.deepEqual(await eventually(juliana, "korvel:message-delete"), {
      messageId: id,
    });
  });

  it("puts a new member's open sockets in the room at once and takes a removed one out", async () => {
    const [lucas, tatiane] = [await connect("lucas"), await connect("tatiane")];
    // A brand-new direct conversation: its first message arrives before any list or subscription.
    const { id: direct } = await call(
      "tatiane",
      "POST",
      "/api/korvel/channels/dm",
      {
        userId: ids.lucas,
      },
    );
    await call("tatiane", "POST", `/api/korvel/channels/${direct}/messages`, {
      text: "Oi, Lucas",
    });
    assert.equal(
      (await eventually(lucas, "korvel:message", (m) => m.channelId === direct))
        .text,
      "Oi, Lucas",
    );
    await eventually(lucas, "korvel:channels");

    const { id: group } = await call(
      "tatiane",
      "POST",
      "/api/korvel/channels/group",
      {
        name: "Temporário",
        memberIds: [ids.lucas],
      },
    );
    await call("tatiane", "POST", `/api/korvel/channels/${group}/messages`, {
      text: "antes",
    });
    await eventually(lucas, "korvel:message", (m) => m.text === "antes");
    await call(
      "tatiane",
      "POST",
      `/api/korvel/channels/${group}/members/${ids.lucas}/remove`,
    );
    await call("tatiane", "POST", `/api/korvel/channels/${group}/messages`, {
      text: "depois",
    });
    await eventually(tatiane, "korvel:message", (m) => m.text === "depois");
    await pause(QUIET_MS);
    assert.ok(!texts(lucas).includes("depois"));
    // Nor can the removed member come back by subscribing.
    assert.deepEqual(
      await lucas.timeout(20000).emitWithAck("korvel:subscribe", group),
      {
        error: "Conversa não encontrada.",
      },
    );

    await call("tatiane", "POST", `/api/korvel/channels/${group}/members`, {
      memberIds: [ids.lucas],
    });
    await call("tatiane", "POST", `/api/korvel/channels/${group}/messages`, {
      text: "de volta",
    });
    await eventually(lucas, "korvel:message", (m) => m.text === "de volta");
  });
});

describe("joining and leaving by oneself", () => {
  it("a group member brings someone in, and whoever leaves stops hearing the group", async () => {
    const [camila, lucas, tatiane] = [
      await connect("camila"),
      await connect("lucas"),
      await connect("tatiane"),
    ];
    const { id: group } = await call(
      "tatiane",
      "POST",
      "/api/korvel/channels/group",
      {
        name: "Convidados",
        memberIds: [ids.camila],
      },
    );
    for (const socket of [camila, lucas, tatiane]) socket.received.length = 0;
    // Camila did not create the group.
    await call("camila", "POST", `/api/korvel/channels/${group}/members`, {
      memberIds: [ids.lucas],
    });
    await Promise.all(
      [camila, lucas, tatiane].map((s) => eventually(s, "korvel:channels")),
    );
    await call("tatiane", "POST", `/api/korvel/channels/${group}/messages`, {
      text: "bem-vindo",
    });
    await eventually(lucas, "korvel:message", (m) => m.text === "bem-vindo");

    for (const socket of [camila, lucas, tatiane]) socket.received.length = 0;
    await call(
      "lucas",
      "POST",
      `/api/korvel/channels/${group}/members/${ids.lucas}/remove`,
    );
    await eventually(tatiane, "korvel:channels");
    await call("tatiane", "POST", `/api/korvel/channels/${group}/messages`, {
      text: "já foi",
    });
    tatiane.emit("korvel:typing", group);
    await eventually(camila, "korvel:message", (m) => m.text === "já foi");
    await eventually(camila, "korvel:typing");
    await pause(QUIET_MS);
    assert.ok(!texts(lucas).includes("já foi"));
    assert.ok(!lucas.received.some((e) => e.event === "korvel:typing"));
  });

  it("joining a public channel of one's team puts one's sockets in it and tells its members", async () => {
    const { id: team, channelId: general } = await call(
      "bruno",
      "POST",
      "/api/korvel/teams",
      {
        name: "Colação 2026",
        memberIds: [ids.juliana],
      },
    );
    await call(
      "juliana",
      "POST",
      `/api/korvel/channels/${general}/members/${ids.juliana}/remove`,
    );
    const [bruno, juliana] = [await connect("bruno"), await connect("juliana")];
    await call("bruno", "POST", `/api/korvel/channels/${general}/messages`, {
      text: "lá fora",
    });
    await eventually(bruno, "korvel:message", (m) => m.text === "lá fora");

    const offered = await call(
      "juliana",
      "GET",
      `/api/korvel/teams/${team}/channels/discover`,
    );
    assert.deepEqual(
      offered.map((c) => c.id),
      [general],
    );
    await call("juliana", "POST", `/api/korvel/channels/${general}/join`);
    await eventually(bruno, "korvel:channels");
    await call("bruno", "POST", `/api/korvel/channels/${general}/messages`, {
      text: "aqui dentro",
    });
    await eventually(
      juliana,
      "korvel:message",
      (m) => m.text === "aqui dentro",
    );
    assert.ok(!texts(juliana).includes("lá fora"));
  });
});

describe("a deleted team", () => {
  it("leaves no socket in its channels, and no later conversation is heard through them", async () => {
    const { id: team } = await call("bruno", "POST", "/api/korvel/teams", {
      name: "Formatura 2027",
      memberIds: [ids.juliana, ids.camila],
    });
    // A private channel the deleting owner does not belong to.
    const { id: hidden } = await call(
      "juliana",
      "POST",
      `/api/korvel/teams/${team}/channels`,
      {
        name: "bastidores",
        private: true,
        memberIds: [ids.camila],
      },
    );
    const [juliana, camila] = [
      await connect("juliana"),
      await connect("camila"),
    ];
    await call("juliana", "POST", `/api/korvel/channels/${hidden}/messages`, {
      text: "só nós",
    });
    await eventually(camila, "korvel:message", (m) => m.channelId === hidden);

    await call("bruno", "POST", `/api/korvel/teams/${team}/delete`);
    await eventually(camila, "korvel:channels");
    // A socket still in the room would relay typing to the others still there without any check.
    camila.emit("korvel:typing", hidden);

    const later = [];
    for (const name of ["um", "dois", "três"]) {
      const { id } = await call("bruno", "POST", "/api/korvel/channels/group", {
        name,
        memberIds: [ids.lucas],
      });
      later.push(id);
      await call("bruno", "POST", `/api/korvel/channels/${id}/messages`, {
        text: `novo ${name}`,
      });
    }
    assert.ok(
      !later.includes(hidden),
      `the id ${hidden} of the deleted channel was given out again`,
    );
    await pause(QUIET_MS);
    for (const socket of [juliana, camila]) {
      assert.deepEqual(
        socket.received.filter(
          (e) =>
            e.event === "korvel:message" && later.includes(e.args[0].channelId),
        ),
        [],
      );
    }
    assert.ok(
      !juliana.received.some(
        (e) => e.event === "korvel:typing" && e.args[0].channelId === hidden,
      ),
    );
  });
});
