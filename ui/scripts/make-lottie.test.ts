import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

describe('the packaged animations', () => {
  it('are what the generator in the repository makes, each a distinct drawing', () => {
    const output = mkdtempSync(join(tmpdir(), 'korvel-lottie-'));
    try {
      const ui = resolve(import.meta.dirname, '..');
      execFileSync(process.execPath, [join(ui, 'scripts', 'make-lottie.mjs'), output]);
      for (const folder of ['emoji', 'icons']) {
        const committed = join(ui, 'assets', folder);
        const made = readdirSync(join(output, folder)).sort();
        expect(readdirSync(committed).sort()).toEqual(made);
        const drawings = new Set<string>();
        for (const file of made) {
          const text = readFileSync(join(committed, file), 'utf8');
          expect(readFileSync(join(output, folder, file), 'utf8'), file).toBe(text);
          const { layers } = JSON.parse(text) as { layers: { shapes: unknown }[] };
          drawings.add(JSON.stringify(layers.map((layer) => layer.shapes)));
        }
        expect(drawings.size, `${folder}: one drawing per file`).toBe(made.length);
      }
    } finally {
      rmSync(output, { recursive: true, force: true });
    }
  });
});
