// The language server's output read as the extension reads it: the program's
// standard output straight into vscode-jsonrpc's reader, the one the language
// client uses, with nothing between them. That the Windows program writes the
// same bytes, framed the same way, ci/windows_check.sh proves under Wine.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { program } from './support.mjs';

const require = createRequire(import.meta.url);
const rpc = require('vscode-jsonrpc/node');

test('a session with the program, read by the language client\'s reader', async () => {
  const child = spawn(program(), ['lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  const errors = [];
  connection.onError(([e]) => errors.push(String(e)));
  connection.listen();
  try {
    const init = await connection.sendRequest('initialize', { processId: null, rootUri: null, capabilities: {} });
    assert.ok(init.capabilities.semanticTokensProvider.legend.tokenTypes.includes('keyword'));
    await connection.sendNotification('initialized', {});
    const uri = 'file:///tmp/T_linea.txt';
    await connection.sendNotification('textDocument/didOpen', {
      textDocument: { uri, languageId: 'scenario', version: 1, text: '[generale]\r\n-- Città\r\nlunghezza percorso,  40000\r\n[fine]\r\n' },
    });
    const tokens = await connection.sendRequest('textDocument/semanticTokens/full', { textDocument: { uri } });
    assert.ok(tokens.data.length >= 10, JSON.stringify(tokens));
    await connection.sendRequest('shutdown');
    await connection.sendNotification('exit');
    const status = await new Promise((resolve) => child.on('exit', resolve));
    assert.equal(status, 0);
    assert.deepEqual(errors, []);
  } finally {
    connection.dispose();
    child.kill();
  }
});
