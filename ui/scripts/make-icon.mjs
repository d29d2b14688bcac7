// Renders public/icon.png from the same geometry as assets/logo.svg (64-unit grid), without extra tools.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZE = 256;
const SCALE = SIZE / 64;
const SAMPLES = 4;
const FROM = [0x6f, 0x7d, 0xff];
const TO = [0x9b, 0x5c, 0xf6];
const STROKES = [
  [22, 17, 22, 47],
  [23, 33, 40, 17],
  [29, 28, 41, 47],
];
const STROKE_HALF_WIDTH = 3.25;
const DOT = { x: 49.5, y: 47, r: 3.4, alpha: 0.85 };

function insideRoundedSquare(x, y) {
  const [min, max, radius] = [2, 62, 16];
  const cx = Math.min(Math.max(x, min + radius), max - radius);
  const cy = Math.min(Math.max(y, min + radius), max - radius);
  return (
    x >= min && x <= max && y >= min && y <= max && (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
  );
}

function distanceToSegment(x, y, [x1, y1, x2, y2]) {
  const [dx, dy] = [x2 - x1, y2 - y1];
  const t = Math.max(0, Math.min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

function sample(x, y) {
  if (!insideRoundedSquare(x, y)) return [0, 0, 0, 0];
  const t = Math.min(1, Math.max(0, (x + y) / 128));
  const base = FROM.map((c, i) => c + (TO[i] - c) * t);
  let white = 0;
  if (STROKES.some((segment) => distanceToSegment(x, y, segment) <= STROKE_HALF_WIDTH)) white = 1;
  else if (Math.hypot(x - DOT.x, y - DOT.y) <= DOT.r) white = DOT.alpha;
  return [...base.map((c) => c + (255 - c) * white), 255];
}

const raw = Buffer.alloc(SIZE * (SIZE * 4 + 1));
for (let py = 0; py < SIZE; py++) {
  raw[py * (SIZE * 4 + 1)] = 0;
  for (let px = 0; px < SIZE; px++) {
    const sum = [0, 0, 0, 0];
    for (let sy = 0; sy < SAMPLES; sy++) {
      for (let sx = 0; sx < SAMPLES; sx++) {
        const rgba = sample(
          (px + (sx + 0.5) / SAMPLES) / SCALE,
          (py + (sy + 0.5) / SAMPLES) / SCALE,
        );
        // Premultiplied accumulation keeps the transparent corners from darkening the edge.
        for (let i = 0; i < 3; i++) sum[i] += rgba[i] * rgba[3];
        sum[3] += rgba[3];
      }
    }
    const offset = py * (SIZE * 4 + 1) + 1 + px * 4;
    const alpha = sum[3] / (SAMPLES * SAMPLES);
    for (let i = 0; i < 3; i++) raw[offset + i] = sum[3] ? Math.round(sum[i] / sum[3]) : 0;
    raw[offset + 3] = Math.round(alpha);
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0);
header.writeUInt32BE(SIZE, 4);
header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, no interlace

const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', header),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
writeFileSync(new URL('../public/icon.png', import.meta.url), png);
