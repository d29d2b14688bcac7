// The few calls of the service's API the population is built with, as a signed-in person.
import { request } from 'undici';

async function call(baseUrl, method, path, token, body) {
  const response = await request(`${baseUrl}${path}`, {
    method,
    headers: {
      'content-type': 'application/json',
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.body.text();
  if (response.statusCode >= 300) {
    throw new Error(`${method} ${path}: HTTP ${response.statusCode} ${text.slice(0, 200)}`);
  }
  return text ? JSON.parse(text) : null;
}

export async function signIn(baseUrl, username, password) {
  const answer = await call(baseUrl, 'POST', '/api/membership/auth/login', null, {
    username,
    password,
  });
  const token = answer?.data?.access_token;
  if (!token) throw new Error(`no session token for ${username}`);
  const me = await call(baseUrl, 'GET', '/api/korvel/me', token);
  return { id: me.id, name: me.name, token };
}

export function apiAs(baseUrl, person) {
  return {
    get: (path) => call(baseUrl, 'GET', path, person.token),
    post: (path, body) => call(baseUrl, 'POST', path, person.token, body),
  };
}
