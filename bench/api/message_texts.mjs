// Message texts for the large populations: Portuguese with accents, of realistic lengths (mostly a line,
// some a paragraph), from a seeded generator so every run writes the same texts. A few marker words are
// placed in a known share of the messages, so each search query hits a controlled share of them; no other
// word of the vocabulary starts like a query word, so a prefix search finds only the markers.

// mulberry32: small, fast and good enough to spread words; the same seed gives the same population.
export function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const FILLER = (
  'a o as os de da do das dos em no na nos nas para por com sem que se mas ou e é foi será está estão ' +
  'turma formandos formatura comissão evento sábado sexta domingo manhã tarde noite hoje amanhã ontem ' +
  'reunião equipe lista nomes família famílias mesa mesas cadeiras decoração flores música banda som ' +
  'iluminação palco ensaio geral horário entrada portaria estacionamento transporte ônibus van ' +
  'contrato assinatura pagamento parcela boleto recibo nota fiscal prazo data confirmação confirmado ' +
  'pendente revisão versão final arquivo planilha documento enviado recebido favor obrigado obrigada ' +
  'bom dia boa tarde pessoal alguém sabe preciso precisamos vamos podemos consegue conseguimos ' +
  'cardápio buffet bebidas garçons vegetariano sobremesa bolo doces jantar almoço café ' +
  'vídeo filmagem álbum impressão gráfica faixa painel telão cabine lembrancinhas ' +
  'juramento discurso paraninfo homenagem professores diretoria coordenação secretaria ' +
  'mãe pai avós padrinhos madrinhas acompanhantes ingressos pulseiras credenciamento ' +
  'atrasado adiantado cancelado remarcado ajustado resolvido combinado certo ótimo perfeito ' +
  'rápido logo depois antes durante até já ainda também só muito pouco mais menos tudo nada ' +
  'quarta quinta segunda terça janeiro fevereiro março abril maio junho julho agosto dezembro ' +
  'salas auditório ginásio clube hotel espaço endereço mapa rua avenida praça centro ' +
  'responsável contato telefone mensagem grupo aviso atenção importante urgente dúvida pergunta resposta'
).split(' ');

// Marker words, the share of messages each is placed in, and the queries typed to find them (unaccented,
// in capitals, as a prefix, two words at once, and a word no message holds).
const MARKERS = [
  { word: 'cerimônia', share: 0.02 },
  { word: 'orçamento', share: 0.005 },
  { word: 'fotógrafo', share: 0.03 },
  { word: 'fotógrafa', share: 0.02 },
  { word: 'convite', share: 0.04 },
  { word: 'salão', share: 0.04 },
  { word: 'beca', share: 0.0005 },
];

export const SEARCH_QUERIES = [
  { q: 'cerimonia', words: ['cerimônia'] },
  { q: 'ORÇAMENTO', words: ['orçamento'] },
  { q: 'fotóg', words: ['fotógrafo', 'fotógrafa'] },
  { q: 'convite salao', words: ['convite', 'salão'], all: true },
  { q: 'Beca', words: ['beca'] },
  { q: 'xilofone', words: [] },
];

const fold = (word) =>
  word
    .normalize('NFD')
    .replace(/\p{Diacritic}/gu, '')
    .toLowerCase();

// A query could also match filler words that start like it; the shares would then be wrong.
for (const { q } of SEARCH_QUERIES) {
  for (const prefix of q.split(' ').map(fold)) {
    const clash = FILLER.find((word) => fold(word).startsWith(prefix));
    if (clash) throw new Error(`the vocabulary word "${clash}" starts like the query "${q}"`);
  }
}

function wordCount(random) {
  const r = random();
  if (r < 0.4) return 3 + Math.floor(random() * 6); // a line
  if (r < 0.8) return 9 + Math.floor(random() * 12);
  if (r < 0.95) return 21 + Math.floor(random() * 20);
  return 41 + Math.floor(random() * 40); // a paragraph
}

// A message's text and the marker words it holds.
export function messageText(random) {
  const words = Array.from(
    { length: wordCount(random) },
    () => FILLER[Math.floor(random() * FILLER.length)],
  );
  const markers = MARKERS.filter(({ share }) => random() < share).map(({ word }) => word);
  for (const marker of markers) words.splice(Math.floor(random() * (words.length + 1)), 0, marker);
  const sentence = words
    .map((word, n) => (n > 0 && n % 9 === 0 && n + 1 < words.length ? `${word},` : word))
    .join(' ');
  const end = ['.', '.', '.', '!', '?'][Math.floor(random() * 5)];
  return { text: `${sentence[0].toUpperCase()}${sentence.slice(1)}${end}`, markers };
}

// Whether a message holding `markers` is one a query should find.
export function queryMatches(query, markers) {
  if (query.words.length === 0) return false;
  return query.all
    ? query.words.every((word) => markers.includes(word))
    : query.words.some((word) => markers.includes(word));
}
