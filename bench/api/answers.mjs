// The check before any load: both sides must answer the same requests with the same records in the same order.
import { isDeepStrictEqual } from 'node:util';
import { request } from 'undici';

export async function fetchJson(url, path, token) {
  const response = await request(`${url}${path}`, {
    headers: { authorization: `Bearer ${token}` },
  });
  const text = await response.body.text();
  if (response.statusCode !== 200)
    throw new Error(`${url}${path}: HTTP ${response.statusCode} ${text}`);
  return { records: JSON.parse(text), bytes: Buffer.byteLength(text) };
}

// Each case: { label, path, token }. Resolves to the korvel side's answers, in the order of the cases.
export async function checkSameAnswers(sides, cases) {
  const answers = [];
  for (const { label, path, token } of cases) {
    const [korvel, reference] = await Promise.all(
      sides.map((side) => fetchJson(side.url, path, token)),
    );
    const differing = korvel.records.findIndex(
      (record, n) => !isDeepStrictEqual(record, reference.records[n]),
    );
    if (differing >= 0 || korvel.records.length !== reference.records.length) {
      throw new Error(
        `the reference answers ${label} differently (record ${differing} of ` +
          `${korvel.records.length} / ${reference.records.length}):\n` +
          `korvel:    ${JSON.stringify(korvel.records[differing])}\n` +
          `reference: ${JSON.stringify(reference.records[differing])}`,
      );
    }
    answers.push(korvel);
  }
  return answers;
}
