// The language server's framing, byte for byte, for the checks that run the
// Windows program under Wine (ci/windows_check.sh, ci/installer_check.sh).
//
//   node ci/lsp_frames.mjs session INPUT_FILE
//     writes a client's session: initialize, whose body holds CR LF between
//     its JSON tokens; a train source opened, with an accented letter, whose
//     line source is on no disk (the server says so in the same words on
//     every system); its semantic tokens asked for; a message whose body holds a Ctrl-Z byte
//     (0x1A), which the server must answer with a ParseError and read past;
//     shutdown and exit. A program that reads its standard input in text
//     mode fails it: it would drop the CR, leaving the first body one byte
//     short of its Content-Length, and take the Ctrl-Z for the end of input.
//
//   node ci/lsp_frames.mjs check OUTPUT_FILE [IDS]
//     holds the server's output to the framing LSP requires, strictly: each
//     message is the header "Content-Length: N" ended by exactly CR LF, the
//     empty line (CR LF), then N bytes of JSON in UTF-8, and nothing else
//     comes between or after the messages. An extra CR (what a text-mode
//     standard output puts before each LF), a length that counts other bytes
//     than the body's or a body that is not one JSON value fails. Prints one
//     line per message; with IDS (e.g. 1,2,null,3), fails unless the ids of
//     the messages that have one are those, in that order.
//
// No npm package: only Node.
import fs from 'node:fs';

const [mode, file, expected] = process.argv.slice(2);

function fail(message) {
  console.error(`lsp frames: ${file}: ${message}`);
  process.exit(1);
}

function frame(body) {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`, 'latin1'), bytes]);
}

function session() {
  const uri = 'file:///scenari/CITTA_5-.txt';
  const text = '[generale]\r\n-- Città alta\r\nlunghezza percorso,    40000\r\n[fine]\r\n';
  return Buffer.concat([
    frame('{"jsonrpc":"2.0","id":1,"method":"initialize",\r\n"params":{"processId":null,"rootUri":null,"capabilities":{}}}'),
    frame('{"jsonrpc":"2.0","method":"initialized","params":{}}'),
    frame(JSON.stringify({
      jsonrpc: '2.0',
      method: 'textDocument/didOpen',
      params: { textDocument: { uri, languageId: 'scenario', version: 1, text } },
    })),
    frame(JSON.stringify({ jsonrpc: '2.0', id: 2, method: 'textDocument/semanticTokens/full', params: { textDocument: { uri } } })),
    frame(Buffer.from('{"jsonrpc":"2.0","id":9,"method":"\x1a"}', 'latin1')),
    frame('{"jsonrpc":"2.0","id":3,"method":"shutdown","params":null}'),
    frame('{"jsonrpc":"2.0","method":"exit","params":null}'),
  ]);
}

function check() {
  const bytes = fs.readFileSync(file);
  const header = /^Content-Length: ([0-9]+)\r\n\r\n/;
  const ids = [];
  let at = 0;
  while (at < bytes.length) {
    const head = bytes.subarray(at, at + 64).toString('latin1');
    const m = header.exec(head);
    if (!m) fail(`at byte ${at}, no "Content-Length: N" header ended by CR LF CR LF: ${JSON.stringify(head.slice(0, 40))}`);
    const length = Number(m[1]);
    const start = at + m[0].length;
    if (start + length > bytes.length) {
      fail(`at byte ${at}, Content-Length ${length}, but only ${bytes.length - start} bytes follow`);
    }
    let message;
    try {
      message = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(start, start + length)));
    } catch (e) {
      fail(`at byte ${at}, the ${length} bytes that Content-Length counts are not one JSON value (${e.message})`);
    }
    const kind = message.method ?? ('error' in message ? `error ${message.error.code}` : 'result');
    console.log(`${message.id === undefined ? '-' : JSON.stringify(message.id)} ${kind}, ${length} bytes`);
    if (message.id !== undefined) ids.push(JSON.stringify(message.id));
    // The next message starts where Content-Length says this one ends.
    at = start + length;
  }
  if (expected !== undefined && ids.join(',') !== expected) {
    fail(`the ids of the messages are ${ids.join(',') || 'none'}, not ${expected}`);
  }
}

if (mode === 'session' && file) {
  fs.writeFileSync(file, session());
} else if (mode === 'check' && file) {
  check();
} else {
  console.error('usage: node ci/lsp_frames.mjs session INPUT_FILE | check OUTPUT_FILE [IDS]');
  process.exit(2);
}
