// The preview of the buffers (`lsp --preview`) driven over pipes as an editor
// drives it, for the check that runs the Windows program under Wine
// (ci/windows_check.sh), and the Linux program beside it.
//
//   node ci/lsp_preview.mjs LINE_SOURCE TRAIN_SOURCE -- COMMAND...
//
// COMMAND... starts the language server with the preview (for example
// `wine64 scenario-builder.com lsp --preview`). The session: the two sources
// opened, the train source's text with the last field of its first `segnale`
// row taken out, as typed and not saved; the preview's data, fetched from
// the address the server announces on standard error, must show that
// buffer's error (code 25), which the files on disk do not have; then the
// edit undone, and the data shows the scenario compiled again; then the
// editor asks for the highlights at that `segnale` row, and the data marks
// the row's line and position; last, shutdown and exit, and the server
// ends with status 0. Prints one line per step; exits 1 at the first that
// fails.
//
// No npm package: only Node.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

const separator = process.argv.indexOf('--');
const [lineFile, trainFile] = process.argv.slice(2, separator);
const command = process.argv.slice(separator + 1);
if (separator < 0 || !lineFile || !trainFile || command.length === 0) {
  console.error('usage: node ci/lsp_preview.mjs LINE_SOURCE TRAIN_SOURCE -- COMMAND...');
  process.exit(2);
}
const started = Date.now();
const say = (text) => console.log(`lsp preview: ${text} (${Date.now() - started} ms)`);
let server;
function fail(text) {
  console.error(`lsp preview: FAILED: ${text}`);
  server?.kill();
  process.exit(1);
}
setTimeout(() => fail('the session took more than 90 s'), 90_000).unref();

// The sources as an editor holds them: Windows-1252 read as text.
const read = (file) => new TextDecoder('windows-1252').decode(fs.readFileSync(file));
const lineText = read(lineFile);
const trainText = read(trainFile);
const lines = trainText.split('\n');
const row = lines.findIndex((l) => /^segnale\s*,/.test(l));
if (row < 0) fail(`${trainFile} has no segnale row`);
const rowPosition = Number(lines[row].split(',')[1]);
const edited = [...lines];
edited[row] = lines[row].replace(/,[^,\r]*(\r?)$/, '$1');
const uri = (file) => `file:///scenari/${file.split('/').pop()}`;

server = spawn(command[0], command.slice(1), { stdio: ['pipe', 'pipe', 'pipe'] });
let stderr = '';
let address;
const announced = new Promise((resolve) => {
  server.stderr.on('data', (chunk) => {
    stderr += chunk.toString('utf8');
    const m = /http:\/\/127\.0\.0\.1:[0-9]+\//.exec(stderr);
    if (m && !address) resolve((address = m[0]));
  });
});
const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
server.on('error', (e) => fail(`${command[0]}: ${e.message}`));
server.stdout.on('data', () => {}); // the answers: read, not checked here

let id = 0;
function send(method, params, notification = false) {
  const message = { jsonrpc: '2.0', method, params };
  if (!notification) message.id = ++id;
  const body = Buffer.from(JSON.stringify(message), 'utf8');
  server.stdin.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
}

// The data, asked again until `holds` is true of it.
async function waitForData(holds, what) {
  const until = Date.now() + 30_000;
  let last;
  while (Date.now() < until) {
    try {
      const res = await fetch(`${address}scenario.json`);
      last = await res.json();
      if (holds(last)) return last;
    } catch (e) {
      last = String(e);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  fail(`the preview's data never showed ${what}; last: ${JSON.stringify(last).slice(0, 300)}`);
}

await Promise.race([announced, ended.then(() => address || fail(`the server ended first: ${stderr}`))]);
say(`the server announced ${address}`);
send('initialize', { processId: null, rootUri: null, capabilities: {} });
send('initialized', {}, true);
send('textDocument/didOpen', { textDocument: { uri: uri(lineFile), languageId: 'scenario', version: 1, text: lineText } }, true);
send('textDocument/didOpen', { textDocument: { uri: uri(trainFile), languageId: 'scenario', version: 1, text: edited.join('\n') } }, true);
const unsaved = await waitForData(
  (d) => d.ok === false && d.diagnostics.some((x) => x.code === 25 && x.line === row + 1),
  `the unsaved error at line ${row + 1}`,
);
say(`the unsaved edit shows: ${unsaved.diagnostics[0].file}:${unsaved.diagnostics[0].line} error ${unsaved.diagnostics[0].code}`);

send('textDocument/didChange', { textDocument: { uri: uri(trainFile), version: 2 }, contentChanges: [{ text: trainText }] }, true);
await waitForData((d) => d.ok === true && d.diagnostics.every((x) => x.code !== 25), 'the scenario compiled again');
say('the edit undone: the scenario compiles again');

send('textDocument/documentHighlight', { textDocument: { uri: uri(trainFile) }, position: { line: row, character: 3 } });
const marked = await waitForData(
  (d) => d.cursor && d.cursor.line === row + 1 && d.cursor.position === rowPosition,
  `the cursor at line ${row + 1}, position ${rowPosition}`,
);
say(`the cursor's row is marked: line ${marked.cursor.line}, position ${marked.cursor.position} m`);

send('shutdown', null);
send('exit', null, true);
server.stdin.end();
const { code, signal } = await ended;
if (code !== 0) fail(`the server ended with ${signal ?? `status ${code}`}: ${stderr}`);
say('shutdown and exit: status 0');
process.exit(0);
