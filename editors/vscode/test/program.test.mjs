// The part of the extension that works without VS Code (out/program.js, as
// tsc compiles src/program.ts): finding the program, reading its subcommands,
// finding the pair of sources of a file, and running `check` and `compile`
// with the real program on the built-in sources; and the preview, offered
// by a program with the HTTP server and started as the extension starts it,
// and not offered by a build without it; and the program run in VS Code's
// display language.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { program, programWithoutServer, root } from './support.mjs';

const require = createRequire(import.meta.url);
const {
  addressIn,
  checkArguments,
  compileArguments,
  decodeOutput,
  findProgram,
  inLanguage,
  languageArguments,
  programSubcommands,
  runProgram,
  scenarioSources,
  serveArguments,
  subcommandsOf,
  useL10n,
} = require(path.join(root, 'out', 'program.js'));

function folderWith(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'program-'));
  for (const [name, mode] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), '');
    fs.chmodSync(path.join(dir, name), mode);
  }
  return dir;
}

describe('findProgram', () => {
  const d = folderWith({
    'a/scenario-builder': 0o755,
    'b/scenario-builder': 0o755,
    'plain/scenario-builder': 0o644,
    'w1/scenario-builder.exe': 0o644,
    'w2/scenario-builder.com': 0o644,
    'w2/scenario-builder.exe': 0o644,
    'w3/scenario-builder.exe': 0o644,
  });
  const at = (...p) => path.join(d, ...p);
  const cases = [
    ['the first folder of the PATH that has it', '', { PATH: `${at('none')}:${at('a')}:${at('b')}` }, 'linux', at('a/scenario-builder')],
    ['a file that cannot be run is passed over', '', { PATH: `${at('plain')}:${at('b')}` }, 'linux', at('b/scenario-builder')],
    ['nowhere on the PATH', '', { PATH: `${at('none')}:${at('plain')}` }, 'linux', undefined],
    ['no PATH at all', '', {}, 'linux', undefined],
    ['the setting names the program', at('b/scenario-builder'), { PATH: at('a') }, 'linux', at('b/scenario-builder')],
    ['the setting names its folder', ` ${at('b')} `, { PATH: at('a') }, 'linux', at('b/scenario-builder')],
    ['a setting that names nothing is not replaced by the PATH', at('gone/scenario-builder'), { PATH: at('a') }, 'linux', undefined],
    ['Windows: the console program before the windowed one', '', { Path: `${at('w2')};${at('w1')}` }, 'win32', at('w2/scenario-builder.com')],
    ['Windows: the folders in their order, quoted or not', '', { Path: `"${at('w1')}";${at('w2')}` }, 'win32', at('w1/scenario-builder.exe')],
    ['Windows: the setting names the .exe, the .com beside it is taken', at('w2/scenario-builder.exe'), {}, 'win32', at('w2/scenario-builder.com')],
    ['Windows: the setting names the .exe alone', at('w3/scenario-builder.exe'), {}, 'win32', at('w3/scenario-builder.exe')],
    ['Windows: the setting names the folder', at('w2'), {}, 'win32', at('w2/scenario-builder.com')],
  ];
  for (const [name, setting, env, platform, expected] of cases) {
    test(name, () => assert.equal(findProgram(setting, env, platform), expected));
  }
});

describe('subcommandsOf', () => {
  test("the real program's --help", async () => {
    const names = await programSubcommands(program());
    for (const n of ['sources', 'check', 'compile', 'lsp']) assert.ok(names.includes(n), `${n} not in ${names}`);
    assert.ok(names.includes('serve'), `serve not in ${names}`);
    assert.ok(!names.includes('-h,--help'));
  });
  test('a help that lists serve, its header in capitals, and CR LF line ends', () => {
    const help = execFileSync(program(), ['--help'], { encoding: 'utf8' })
      .replace(/^Subcommands:$/m, 'SUBCOMMANDS:')
      .replace(/^( {2}lsp .*)$/m, '$1\n  serve                       Serve a live preview of two sources')
      .replace(/\n/g, '\r\n');
    const names = subcommandsOf(help);
    assert.ok(names.includes('serve') && names.includes('lsp'), String(names));
  });
  test('the help in the language of the locale: Italian, and the pseudo-language', () => {
    for (const lang of ['it', 'pseudo']) {
      const names = subcommandsOf(execFileSync(program(), ['--lang', lang, '--help'], { encoding: 'utf8' }));
      for (const n of ['check', 'compile', 'serve', 'lsp']) assert.ok(names.includes(n), `${lang}: ${n} not in ${names}`);
      assert.ok(!names.some((n) => n.startsWith('-')), `${lang}: ${names}`);
    }
  });
  test('a help without subcommands', () => assert.deepEqual(subcommandsOf('Usage: x [OPTIONS]\n\nOptions:\n  -h,--help\n'), []));
});

describe('scenarioSources', () => {
  const d = folderWith({
    'A_linea.txt': 0o644,
    'A_2-.txt': 0o644,
    'A_10-.txt': 0o644,
    'A_B_1-.txt': 0o644,
    'B_1-.txt': 0o644,
    'C_linea.txt': 0o644,
    'notes-.txt': 0o644,
  });
  const at = (n) => path.join(d, n);
  const cases = [
    ['a line source and its train sources in name order', 'A_linea.txt', { folder: d, line: at('A_linea.txt'), trains: [at('A_10-.txt'), at('A_2-.txt')] }],
    ['a train source and its line', 'A_2-.txt', { folder: d, line: at('A_linea.txt'), trains: [at('A_2-.txt')] }],
    ['the identifier is all before the last underscore', 'A_B_1-.txt', /A_B_linea\.txt/],
    ['a train source without its line', 'B_1-.txt', /no line source beside it \(B_linea\.txt\)/],
    ['a line source without a train source', 'C_linea.txt', /no train source beside it \(C_NUM-\.txt\)/],
    ['a name of neither kind', 'notes-.txt', /neither a line source/],
  ];
  for (const [name, file, expected] of cases) {
    test(name, () => {
      const found = scenarioSources(at(file));
      if (expected instanceof RegExp) assert.match(found, expected);
      else assert.deepEqual(found, expected);
    });
  }
  test('why there is no pair, through the translations the extension gives', () => {
    const before = useL10n({ t: (message, ...args) => `<${message}|${args.join('|')}>` });
    try {
      assert.equal(scenarioSources(at('B_1-.txt')), '<{0} has no line source beside it ({1})|B_1-.txt|B_linea.txt>');
    } finally {
      useL10n(before);
    }
    assert.equal(scenarioSources(at('B_1-.txt')), 'B_1-.txt has no line source beside it (B_linea.txt)');
  });
});

describe("the program in VS Code's display language", () => {
  const cases = [
    ['it', ['--lang', 'it']],
    ['it-IT', ['--lang', 'it']],
    ['it-ch', ['--lang', 'it']],
    ['en', []],
    ['en-US', []],
    ['de', []],
    ['ita', []],
    ['', []],
    [undefined, []],
  ];
  for (const [language, expected] of cases) {
    test(`${JSON.stringify(language)}: ${expected.join(' ') || 'no option'}`, () =>
      assert.deepEqual(languageArguments(language), expected));
  }
  test('the option goes before the subcommand', () => {
    assert.deepEqual(inLanguage('it-IT', checkArguments('L', 'T')), ['--lang', 'it', 'check', 'L', 'T']);
    assert.deepEqual(inLanguage('it', compileArguments('L', 'T', 'D')), ['--lang', 'it', 'compile', 'L', 'T', '-o', 'D']);
    assert.deepEqual(inLanguage('en', serveArguments('D', 'A_7-.txt')), ['serve', 'D', '--train', '7']);
  });
  test('the real program speaks Italian when so run: check, and the address serve announces', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lang-'));
    execFileSync(program(), ['sources', '-o', dir]);
    const pair = scenarioSources(path.join(dir, 'BORGOLUCE_5127-.txt'));
    const r = await runProgram(program(), inLanguage('it', checkArguments(pair.line, pair.trains[0])), dir);
    assert.equal(r.status, 0, r.output);
    assert.match(r.output, /^nessun errore/m);
    const child = spawn(program(), inLanguage('it-IT', serveArguments(dir, pair.trains[0])), { cwd: dir });
    try {
      let printed = '';
      const address = await new Promise((resolve, reject) => {
        const read = (chunk) => {
          printed += chunk.toString('utf8');
          const found = addressIn(printed);
          if (found) resolve(found);
        };
        child.stdout.on('data', read);
        child.stderr.on('data', read);
        child.on('exit', (code) => reject(new Error(`serve ended with ${code}: ${printed}`)));
      });
      assert.match(printed, /anteprima dal vivo/);
      assert.equal((await fetch(address)).status, 200);
    } finally {
      child.kill();
    }
  });
});

test('decodeOutput reads Windows-1252 source lines and UTF-8 file names', () => {
  const bytes = Buffer.concat([
    Buffer.from('Linea \u00e8 citt\u00e0/A_linea.txt:3:1: error\n', 'utf8'),
    Buffer.from([0x28, 0x43, 0x69, 0x74, 0x74, 0xe0, 0x20, 0x80, 0x29, 0x0a]), // "(Città €)" in Windows-1252
    Buffer.from('^'),
  ]);
  assert.equal(decodeOutput(bytes), 'Linea \u00e8 citt\u00e0/A_linea.txt:3:1: error\n(Citt\u00e0 \u20ac)\n^');
});

test('addressIn finds the address that serve announces', () => {
  assert.equal(addressIn('listening on http://127.0.0.1:8123/ (Ctrl+C ends)\n'), 'http://127.0.0.1:8123/');
  assert.equal(addressIn('starting\n'), undefined);
});

describe('check and compile with the real program', () => {
  // A folder whose name has accented letters, with the built-in sources.
  const dir = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'commands-')), 'Linea \u00e8 citt\u00e0');
  execFileSync(program(), ['sources', '-o', dir]);
  const pair = scenarioSources(path.join(dir, 'BORGOLUCE_5127-.txt'));

  test('check of the built-in sources', async () => {
    const r = await runProgram(program(), checkArguments(pair.line, pair.trains[0]), pair.folder);
    assert.equal(r.status, 0, r.output);
    assert.match(r.output, /^no error/m);
  });

  test('check reports an error in a sign text with accented letters, as written', async () => {
    const line = fs.readFileSync(pair.line);
    const bad = Buffer.concat([
      line.subarray(0, line.indexOf('[fine]')),
      Buffer.from('cartello_indicatore,  1000x,   (Citt'),
      Buffer.from([0xe0, 0x20, 0x80]),
      Buffer.from(')\r\n[fine]\r\n'),
    ]);
    const badDir = path.join(dir, 'bad');
    fs.mkdirSync(badDir);
    fs.writeFileSync(path.join(badDir, 'BORGOLUCE_linea.txt'), bad);
    fs.copyFileSync(pair.trains[0], path.join(badDir, 'BORGOLUCE_5127-.txt'));
    const badPair = scenarioSources(path.join(badDir, 'BORGOLUCE_linea.txt'));
    const r = await runProgram(program(), checkArguments(badPair.line, badPair.trains[0]), badPair.folder);
    assert.equal(r.status, 1, r.output);
    assert.match(r.output, /Linea \u00e8 citt\u00e0\/bad\/BORGOLUCE_linea\.txt:\d+:\d+: error 25/);
    assert.match(r.output, /^cartello_indicatore, {2}1000x, {3}\(Citt\u00e0 \u20ac\)$/m);
  });

  test('compile writes the three compiled files into the sources folder', async () => {
    const r = await runProgram(program(), compileArguments(pair.line, pair.trains[0], pair.folder), pair.folder);
    assert.equal(r.status, 0, r.output);
    for (const f of ['BORGOLUCE_linea.dat', 'BORGOLUCE_5127.sim', 'BORGOLUCE_5127.dat']) {
      assert.ok(fs.statSync(path.join(dir, f)).size > 0, f);
    }
  });

  test('a program that cannot be started', async () => {
    const r = await runProgram(path.join(dir, 'no-such-program'), ['--help'], dir);
    assert.equal(r.status, -1);
    assert.match(r.error, /ENOENT/);
  });
});

describe('the preview: offered only by a program that has the HTTP server', () => {
  const dir = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'preview-')), 'Linea \u00e8 citt\u00e0');
  execFileSync(program(), ['sources', '-o', dir]);
  const pair = scenarioSources(path.join(dir, 'BORGOLUCE_5127-.txt'));

  test('serveArguments: the folder, and the train by its number', () => {
    assert.deepEqual(serveArguments(dir, pair.trains[0]), ['serve', dir, '--train', '5127']);
  });

  test('a program with the server lists serve, and serve shows the pair at the address it names', async () => {
    assert.ok((await programSubcommands(program())).includes('serve'));
    const child = spawn(program(), serveArguments(pair.folder, pair.trains[0]), { cwd: pair.folder });
    try {
      let printed = '';
      const address = await new Promise((resolve, reject) => {
        const read = (chunk) => {
          printed += chunk.toString('utf8');
          const found = addressIn(printed);
          if (found) resolve(found);
        };
        child.stdout.on('data', read);
        child.stderr.on('data', read);
        child.on('exit', (code) => reject(new Error(`serve ended with ${code}: ${printed}`)));
      });
      const page = await fetch(address);
      assert.equal(page.status, 200);
      assert.match(await page.text(), /<html/);
      let data;
      for (let i = 0; i < 100 && !data?.ok; i++) {
        data = await (await fetch(`${address}scenario.json`)).json();
        if (!data.ok) await new Promise((r) => setTimeout(r, 50));
      }
      assert.ok(data.ok, JSON.stringify(data).slice(0, 300));
    } finally {
      child.kill();
    }
  });

  const without = programWithoutServer();
  const skip = without ? false : 'SCENARIO_BUILDER_WITHOUT_SERVER is not set (ci/vscode_check.sh sets it)';
  test('a build without the server lists no serve, and its serve says why', { skip }, async () => {
    const names = await programSubcommands(without);
    assert.ok(names.includes('check') && names.includes('lsp'), String(names));
    assert.ok(!names.includes('serve'), `serve in ${names}`);
    const r = await runProgram(without, serveArguments(pair.folder, pair.trains[0]), pair.folder);
    assert.equal(r.status, 2, r.output);
    assert.match(r.output, /this build has no HTTP server/);
  });
});
