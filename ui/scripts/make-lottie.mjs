// Writes the packaged animated emoji (assets/emoji) and animated icons (assets/icons) as Lottie JSON
// drawn from plain shapes and keyframed transforms. Run: node scripts/make-lottie.mjs
import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ASSETS = join(dirname(fileURLToPath(import.meta.url)), '..', 'assets');
const SIZE = 100;
const FRAMES = 60;

/** File names, each chosen so the picker's grouping rules all have something to hold. */
const EMOJI = [
  '01 Grinning face',
  '30 Waving hand ',
  'Tears of joy',
  'Winking face',
  'Sleeping face',
  'Face with sunglasses',
  'Happy face',
  'Angry face',
  'Crying face',
  'Heart eyes',
  'Poker face',
  'Clapping hands',
  'Thumbs up',
  'Pointing up',
  'Like',
  'Red heart',
  'Happy heart',
  'Arrows in heart',
  'Party popper',
  'Balloon -2',
  'Birthday cake',
  'Graduation cap',
  'Gold medal',
  'Shining star',
  'Pizza slice',
  'Hot cup',
  'Red apple',
  'Rain cloud',
  'Crescent moon',
  'Rainbow',
  'Camera',
  'Battery charge',
  'PC screen',
  'Blowing a Kiss',
  'Money bag',
  'Shopping basket',
  'Coins',
  'Rocket',
  'Red car',
  'Bike',
  'Hourglass',
  'Question mark',
];

/** One file per catalogue key that an icon alias points at. */
const ICONS = [
  'Chat',
  'Messages Edit',
  'Messages Badge',
  'Info Menu',
  '3 Users',
  'Call Phone',
  'Call Receive',
  'Call Sending',
  'Calendar Check',
  'Video Camera',
  'Video Camera Disbale',
  'Folder File',
  '3 User',
  'Setting',
  'Question Mark Circle',
  'Search Menu',
  'Star',
  'Filter',
  'Earth',
  'Flag',
  'Pin',
  'Loading Circle 4 ',
  'Party',
  'Grid Interface',
  'Check Sqaure',
];

function hash(text) {
  let value = 2166136261;
  for (const char of text) value = Math.imul(value ^ char.codePointAt(0), 16777619) >>> 0;
  return value;
}

function colour(seed) {
  const hue = (seed % 360) / 360;
  const f = (n) => {
    const k = (n + hue * 12) % 12;
    return 0.55 - 0.4 * Math.max(-1, Math.min(k - 3, 9 - k, 1));
  };
  return [f(0), f(8), f(4), 1].map((c) => Math.round(c * 1000) / 1000);
}

const fixed = (k) => ({ a: 0, k });
const ease = { i: { x: [0.5], y: [1] }, o: { x: [0.5], y: [0] } };
const keyed = (frames) => ({
  a: 1,
  k: frames.map(([t, s], index) => (index < frames.length - 1 ? { t, s, ...ease } : { t, s })),
});

function transform({ position = [0, 0], scale = [100, 100], rotation = 0 } = {}) {
  return {
    ty: 'tr',
    p: fixed(position),
    a: fixed([0, 0]),
    s: fixed(scale),
    r: fixed(rotation),
    o: fixed(100),
  };
}

const fill = (rgba) => ({ ty: 'fl', c: fixed(rgba), o: fixed(100), r: 1 });
const stroke = (rgba, width) => ({
  ty: 'st',
  c: fixed(rgba),
  o: fixed(100),
  w: fixed(width),
  lc: 2,
  lj: 2,
});
const ellipse = (size, position = [0, 0]) => ({
  ty: 'el',
  p: fixed(position),
  s: fixed(size),
  d: 1,
});
const rect = (size, radius, position = [0, 0]) => ({
  ty: 'rc',
  p: fixed(position),
  s: fixed(size),
  r: fixed(radius),
  d: 1,
});
const group = (name, items, placed) => ({ ty: 'gr', nm: name, it: [...items, transform(placed)] });

function layer(name, shapes, motion) {
  return {
    ddd: 0,
    ind: 1,
    ty: 4,
    nm: name,
    sr: 1,
    ao: 0,
    ip: 0,
    op: FRAMES,
    st: 0,
    bm: 0,
    ks: {
      o: fixed(100),
      r: motion.rotation ?? fixed(0),
      p: fixed([SIZE / 2, SIZE / 2, 0]),
      a: fixed([0, 0, 0]),
      s: motion.scale ?? fixed([100, 100, 100]),
    },
    shapes,
  };
}

function animation(name, shapes, motion) {
  return {
    v: '5.7.4',
    fr: 30,
    ip: 0,
    op: FRAMES,
    w: SIZE,
    h: SIZE,
    nm: name,
    ddd: 0,
    assets: [],
    layers: [layer(name, shapes, motion)],
  };
}

const INK = [0.16, 0.16, 0.2, 1];

function emoji(name) {
  const seed = hash(name);
  const mouthWidth = 24 + (seed % 16);
  const shapes = [
    group('eyes', [ellipse([8, 12], [-13, -8]), ellipse([8, 12], [13, -8]), fill(INK)]),
    group('mouth', [rect([mouthWidth, 6 + (seed % 8)], 4, [0, 16]), fill(INK)]),
    group('face', [ellipse([84, 84]), fill(colour(seed)), stroke(INK, 3)]),
  ];
  const scale = keyed([
    [0, [100, 100, 100]],
    [FRAMES / 2, [112, 112, 100]],
    [FRAMES, [100, 100, 100]],
  ]);
  const rotation = keyed([
    [0, [0]],
    [FRAMES / 4, [-8]],
    [(3 * FRAMES) / 4, [8]],
    [FRAMES, [0]],
  ]);
  return animation(name.trim(), shapes, { scale, rotation });
}

function icon(name) {
  const seed = hash(name);
  const shapes = [
    group('mark', [ellipse([22, 22]), fill([1, 1, 1, 1])], { position: [0, 0] }),
    group('tile', [rect([72, 72], 10 + (seed % 20)), fill(colour(seed))]),
  ];
  const rotation = keyed([
    [0, [0]],
    [FRAMES, [seed % 2 ? 360 : -360]],
  ]);
  return animation(name.trim(), shapes, { rotation });
}

function writeSet(folder, names, make) {
  const target = join(ASSETS, folder);
  mkdirSync(target, { recursive: true });
  for (const old of readdirSync(target)) if (old.endsWith('.json')) rmSync(join(target, old));
  for (const name of names)
    writeFileSync(join(target, `${name}.json`), `${JSON.stringify(make(name))}\n`);
}

writeSet('emoji', EMOJI, emoji);
writeSet('icons', ICONS, icon);
console.log(`${EMOJI.length} emoji, ${ICONS.length} icons written under ${ASSETS}`);
