// The language server's output as the extension reads it (out/serverStream.js
// before vscode-jsonrpc's reader, the one the language client uses): the
// answers of the Windows program, whose headers its C runtime wrote in text
// mode (recorded under Wine in fixtures/lsp-answers-windows.bin; the Windows
// check reads the installed program's the same way), and a whole session with
// the Linux program, whose output passes untouched.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { PassThrough } from 'node:stream';
import { test } from 'node:test';
import { program, root } from './support.mjs';

const require = createRequire(import.meta.url);
const { ServerOutput } = require(path.join(root, 'out', 'serverStream.js'));
const rpc = require('vscode-jsonrpc/node');

// The bytes out of ServerOutput when `input` goes in as chunks of `size`.
async function through(input, size) {
  const s = new ServerOutput();
  const out = [];
  s.on('data', (c) => out.push(c));
  const finished = new Promise((resolve) => s.on('end', resolve));
  for (let i = 0; i < input.length; i += size) s.write(input.subarray(i, i + size));
  s.end();
  await finished;
  return Buffer.concat(out);
}

test('ServerOutput takes the CR of text mode off, and only that, whatever the chunks', async () => {
  const cases = [
    ['text-mode headers', 'Content-Length: 2\r\r\n\r\r\n{}Content-Length: 4\r\r\n\r\r\n"\r\r"', 'Content-Length: 2\r\n\r\n{}Content-Length: 4\r\n\r\n"\r\r"'],
    ['headers as they should be', 'Content-Length: 2\r\n\r\n{}', 'Content-Length: 2\r\n\r\n{}'],
    ['a server that writes nothing', '', ''],
  ];
  for (const [name, input, expected] of cases) {
    for (const size of [1, 2, 3, 7, 1000]) {
      const got = await through(Buffer.from(input, 'latin1'), size);
      assert.equal(got.toString('latin1'), expected, `${name}, chunks of ${size}`);
    }
  }
});

// The messages that vscode-jsonrpc reads from bytes, given in chunks of `size`.
async function messagesOf(bytes, size) {
  const source = new PassThrough();
  const reader = new rpc.StreamMessageReader(source.pipe(new ServerOutput()));
  const messages = [];
  const errors = [];
  reader.onError((e) => errors.push(e));
  reader.listen((m) => messages.push(m));
  for (let i = 0; i < bytes.length; i += size) source.write(bytes.subarray(i, i + size));
  source.end();
  await new Promise((resolve) => setTimeout(resolve, 50));
  reader.dispose();
  assert.deepEqual(errors, []);
  return messages;
}

test("the Windows program's answers, read as the language client reads them", async () => {
  const bytes = fs.readFileSync(path.join(root, 'test', 'fixtures', 'lsp-answers-windows.bin'));
  assert.ok(bytes.includes('\r\r\n'), 'the fixture holds text-mode headers');
  for (const size of [1, 5, bytes.length]) {
    const messages = await messagesOf(bytes, size);
    assert.deepEqual(messages.map((m) => m.id), [1, 2], `chunks of ${size}`);
    assert.ok(messages[0].result.capabilities.semanticTokensProvider);
  }
});

test('a session with the Linux program through ServerOutput', async () => {
  const child = spawn(program(), ['lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout.pipe(new ServerOutput())),
    new rpc.StreamMessageWriter(child.stdin),
  );
  connection.listen();
  try {
    const init = await connection.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
    assert.ok(init.capabilities.semanticTokensProvider.legend.tokenTypes.includes('keyword'));
    await connection.sendNotification('initialized', {});
    const uri = 'file:///tmp/T_linea.txt';
    await connection.sendNotification('textDocument/didOpen', {
      textDocument: { uri, languageId: 'scenario', version: 1, text: '[generale]\r\nlunghezza percorso,  40000\r\n[fine]\r\n' },
    });
    const tokens = await connection.sendRequest('textDocument/semanticTokens/full', { textDocument: { uri } });
    assert.ok(tokens.data.length >= 10, JSON.stringify(tokens));
    await connection.sendRequest('shutdown');
    await connection.sendNotification('exit');
    const status = await new Promise((resolve) => child.on('exit', resolve));
    assert.equal(status, 0);
  } finally {
    connection.dispose();
    child.kill();
  }
});
