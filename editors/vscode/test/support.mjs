// What the tests share: the grammar loaded in the engine VS Code uses
// (vscode-textmate with the Oniguruma regular expressions compiled to
// WebAssembly), the scopes of every character of a text, the real program,
// and a minimal language client that asks it for its semantic tokens.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
export const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

// The program the tests run: SCENARIO_BUILDER, as ci/vscode_check.sh sets it.
export function program() {
  const p = process.env.SCENARIO_BUILDER;
  if (!p || !fs.existsSync(p)) {
    throw new Error('set SCENARIO_BUILDER to the scenario-builder program (ci/vscode_check.sh does)');
  }
  return path.resolve(p);
}

// A build of the program without the HTTP server, when
// SCENARIO_BUILDER_WITHOUT_SERVER names one (ci/vscode_check.sh builds it).
export function programWithoutServer() {
  const p = process.env.SCENARIO_BUILDER_WITHOUT_SERVER;
  return p && fs.existsSync(p) ? path.resolve(p) : undefined;
}

let grammar;
export async function loadGrammar() {
  if (grammar) return grammar;
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const file = path.join(root, 'syntaxes', 'scenario.tmLanguage.json');
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.scenario' ? textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file) : null,
  });
  grammar = await registry.loadGrammar('source.scenario');
  return grammar;
}

export function lines(text) {
  return text.split(/\r\n|\n/);
}

// The scopes of each character of each line, as VS Code would colour them.
export async function scopesOf(text) {
  const g = await loadGrammar();
  let state = textmate.INITIAL;
  return lines(text).map((line) => {
    const r = g.tokenizeLine(line, state);
    state = r.ruleStack;
    const chars = [];
    for (const t of r.tokens) for (let i = t.startIndex; i < Math.min(t.endIndex, line.length); ++i) chars[i] = t.scopes;
    return chars;
  });
}

// The kind of colour that a character's scopes give, in the names of the
// language server's semantic token types; null for none.
export function kindOf(scopes) {
  const has = (prefix) => (scopes ?? []).some((s) => s.startsWith(prefix));
  if (has('comment.')) return 'comment';
  if (has('entity.name.section.')) return 'namespace';
  if (has('keyword.')) return 'keyword';
  if (has('constant.numeric.')) return 'number';
  if (has('string.')) return 'string';
  return null;
}

// Windows-1252 as VS Code decodes it (the bytes 0x80 to 0x9F included).
const HIGH = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152,
  0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122,
  0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178,
];
export function readWindows1252(file) {
  let s = '';
  for (const b of fs.readFileSync(file)) s += String.fromCharCode(b >= 0x80 && b < 0xa0 ? HIGH[b - 0x80] : b);
  return s;
}

// Starts `PROGRAM lsp`, opens the files and gives, for each, the semantic
// tokens of the server as [{line, start, length, type}].
export async function semanticTokens(files) {
  const server = spawn(program(), ['lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  let buffer = Buffer.alloc(0);
  const waiting = new Map();
  server.stdout.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: *(\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
      if (buffer.length < end + 4 + length) return;
      const message = JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString('utf8'));
      buffer = buffer.subarray(end + 4 + length);
      if (message.id !== undefined && waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      }
    }
  });
  let next = 1;
  const send = (message) => {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
    server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    server.stdin.write(body);
  };
  const request = (method, params) =>
    new Promise((resolve, reject) => {
      const id = next++;
      const timer = setTimeout(() => reject(new Error(`no answer to ${method}`)), 30_000);
      waiting.set(id, (m) => {
        clearTimeout(timer);
        m.error ? reject(new Error(`${method}: ${m.error.message}`)) : resolve(m.result);
      });
      send({ id, method, params });
    });
  try {
    const init = await request('initialize', { processId: process.pid, rootUri: null, capabilities: {} });
    const types = init.capabilities.semanticTokensProvider.legend.tokenTypes;
    send({ method: 'initialized', params: {} });
    const result = new Map();
    for (const f of files) {
      const uri = pathToFileURL(f.path).href;
      send({
        method: 'textDocument/didOpen',
        params: { textDocument: { uri, languageId: 'scenario', version: 1, text: f.text } },
      });
      const { data } = await request('textDocument/semanticTokens/full', { textDocument: { uri } });
      const tokens = [];
      let line = 0;
      let start = 0;
      for (let i = 0; i < data.length; i += 5) {
        if (data[i] > 0) start = 0;
        line += data[i];
        start += data[i + 1];
        tokens.push({ line, start, length: data[i + 2], type: types[data[i + 3]] });
      }
      result.set(f.path, tokens);
    }
    await request('shutdown', null);
    send({ method: 'exit' });
    return result;
  } finally {
    server.stdin.end();
    setTimeout(() => server.kill(), 2000).unref();
  }
}
