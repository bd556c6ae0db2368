// The TextMate grammar under the engine VS Code uses: the scopes it gives
// each kind of row, as docs/line-source.md and docs/train-source.md describe
// the rows; and, on the built-in sources, the fixtures and any example, the
// same colours as the language server's semantic tokens.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { kindOf, lines, program, readWindows1252, root, scopesOf, semanticTokens } from './support.mjs';

const KEYWORD = 'keyword.other.scenario';
const NUMBER = 'constant.numeric.integer.scenario';
const TEXT = 'string.unquoted.scenario';
const QUOTED = 'string.quoted.double.scenario';
const COMMENT = 'comment.line.scenario';
const HEADER = 'entity.name.section.scenario';
const IGNORED = 'comment.block.ignored.scenario';

// Each case: the lines of a source (after a [generale] line unless `whole`),
// and what must stand where: [line index, text, scope or null for no
// colour, which occurrence of the text on the line (0 the first)].
const cases = [
  { name: 'a section header', rows: ['[pendenze]'], expect: [[0, '[pendenze]', HEADER]] },
  { name: 'a header with a dash that does not begin it', rows: ['[vel-limite]'], expect: [[0, '[vel-limite]', HEADER]] },
  { name: 'a comment', rows: ['-- tunnels of the upper valley'], expect: [[0, '-- tunnels of the upper valley', COMMENT]] },
  {
    name: 'a dash anywhere in the first field makes a comment of the line',
    rows: ['checked 12-May, pendenza, 3'],
    expect: [[0, 'checked 12-May, pendenza, 3', COMMENT]],
  },
  { name: 'a bracketed field that begins with a dash is a comment', rows: ['-[curve]'], expect: [[0, '-[curve]', COMMENT]] },
  {
    name: 'a [generale] row',
    rows: ['ripetizione segnali 9 codici,    1000,    27000'],
    expect: [[0, 'ripetizione segnali 9 codici', KEYWORD], [0, '1000', NUMBER], [0, '27000', NUMBER], [0, ',', 'punctuation.separator.scenario']],
  },
  {
    name: 'keywords in any letter case',
    rows: ['Lunghezza Percorso,  40000', 'VELOCITA,  800,  95'],
    expect: [[0, 'Lunghezza Percorso', KEYWORD], [0, '40000', NUMBER], [1, 'VELOCITA', KEYWORD], [1, '95', NUMBER]],
  },
  {
    name: 'a curve keyword with its side and class',
    rows: ['curvas4,  8000,  600'],
    expect: [[0, 'curvas4', KEYWORD], [0, '8000', NUMBER], [0, '600', NUMBER]],
  },
  { name: 'a signed number', rows: ['pendenza,  9000,  -12'], expect: [[0, '-12', NUMBER]] },
  {
    name: 'empty fields between numbers',
    rows: ['indicatori_vmax,  900,  90,  95,  100,  0,  ,  ,  ,  0'],
    expect: [[0, 'indicatori_vmax', KEYWORD], [0, '100', NUMBER], [0, '0', NUMBER, 1]],
  },
  {
    name: 'numbers apart by blanks are numbers each',
    rows: ['orologio,    7               33            0 '],
    expect: [[0, '7', NUMBER], [0, '33', NUMBER], [0, '0', NUMBER]],
  },
  {
    name: 'what is not a whole integer is not a number',
    rows: ['pendenza,  1.5,  12a'],
    expect: [[0, '1.5', null], [0, '12a', null]],
  },
  {
    name: 'a sign text in parentheses',
    rows: ['cartello_indicatore,  27750,   (P.L.      )(AUTOMATICO)'],
    expect: [[0, 'cartello_indicatore', KEYWORD], [0, '27750', NUMBER], [0, '(P.L.      )(AUTOMATICO)', TEXT]],
  },
  {
    name: 'a quoted sign text keeps its comma',
    rows: ['cartello_indicatore,  2000,   "(PONTE, km 2)"'],
    expect: [[0, '"(PONTE, km 2)"', QUOTED]],
  },
  {
    name: 'an unquoted comma ends a text',
    rows: ['cartello_indicatore,  2000,   (PONTE, km 2)'],
    expect: [[0, '(PONTE', TEXT], [0, ' km 2)', null]],
  },
  {
    name: 'a station: sixteen numbers and a name, digits and all',
    rows: ['stazione,   26650,  2,  500,  1, 0, 0,  4,1,0,  2,1,1,   60,   8, 5, 0, PIANVERDE KM 12'],
    expect: [[0, 'stazione', KEYWORD], [0, '26650', NUMBER], [0, '60', NUMBER], [0, '5', NUMBER, 1], [0, 'PIANVERDE KM 12', TEXT]],
  },
  {
    name: 'a quoted station name keeps its comma',
    rows: ['stazione,   40000,  6,  600,  0, 0, 0,  1,1,0,  2,1,1,    0,   8,10, 0, "VALLE, STAZIONE"'],
    expect: [[0, '"VALLE, STAZIONE"', QUOTED]],
  },
  {
    name: 'a row that goes on past its line: the next line is not a row',
    rows: ['segnale,    3200,   2, 2, 3,', '1, 1,    2,  2,1,1, 0'],
    expect: [[0, 'segnale', KEYWORD], [0, '3200', NUMBER], [1, '1, 1,    2,  2,1,1, 0', null]],
  },
  {
    name: 'a station whose name is on the next line has no text on its own line',
    rows: ['stazione,  0,  7,  700,  0, 1, 0,  1,1,0,  4,1,1,    1,   7,35, 0,'],
    expect: [[0, 'stazione', KEYWORD], [0, '35', NUMBER]],
  },
  { name: 'an unknown keyword', rows: ['pendnza,  2150,   11'], expect: [[0, 'pendnza,  2150,   11', null]] },
  {
    name: 'the lines before [generale] are never read',
    whole: true,
    rows: ['Notes, 12, pendenza, 3', '', '[generale]', 'sabbia,  300'],
    expect: [[0, 'Notes, 12, pendenza, 3', IGNORED], [2, '[generale]', HEADER], [3, 'sabbia', KEYWORD], [3, '300', NUMBER]],
  },
  {
    name: '[generale] in any letter case',
    whole: true,
    rows: ['notes', '[Generale]', 'sabbia,  300'],
    expect: [[0, 'notes', IGNORED], [1, '[Generale]', HEADER], [2, 'sabbia', KEYWORD]],
  },
  {
    name: 'without [generale] nothing is read',
    whole: true,
    rows: ['pendenza,  0,  0', '[curve]'],
    expect: [[0, 'pendenza,  0,  0', IGNORED], [1, '[curve]', IGNORED]],
  },
];

function position(line, text, occurrence = 0) {
  let at = -1;
  for (let n = 0; n <= occurrence; ++n) {
    at = line.indexOf(text, at + 1);
    assert.notEqual(at, -1, `"${text}" (occurrence ${occurrence}) is not on the line "${line}"`);
  }
  return at;
}

describe('the scopes of each kind of row', () => {
  for (const c of cases) {
    test(c.name, async () => {
      const source = c.whole ? c.rows : ['[generale]', ...c.rows];
      const offset = c.whole ? 0 : 1;
      const scopes = await scopesOf(source.join('\r\n'));
      for (const [index, text, scope, occurrence] of c.expect) {
        const line = source[index + offset];
        const from = position(line, text, occurrence);
        for (let i = from; i < from + text.length; ++i) {
          const here = scopes[index + offset][i] ?? [];
          if (scope === null) {
            assert.equal(kindOf(here), null, `"${line}": column ${i} of "${text}" is coloured (${here.join(' ')})`);
          } else if (line[i] !== ' ') {
            assert.ok(here.includes(scope), `"${line}": column ${i} of "${text}" has ${here.join(' ')}, not ${scope}`);
          }
        }
      }
    });
  }
});

// The built-in sources, the fixtures and the examples, if there are any.
function sources() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grammar-'));
  execFileSync(program(), ['sources', '-o', dir]);
  const files = fs.readdirSync(dir).map((f) => path.join(dir, f));
  const fixtures = path.join(root, 'test', 'fixtures');
  const isSource = (name) => /(_linea|-)\.txt$/.test(name);
  files.push(...fs.readdirSync(fixtures).filter(isSource).map((f) => path.join(fixtures, f)));
  const walk = (d) =>
    fs.existsSync(d)
      ? fs.readdirSync(d, { withFileTypes: true }).flatMap((e) =>
          e.isDirectory() ? walk(path.join(d, e.name)) : isSource(e.name) ? [path.join(d, e.name)] : [],
        )
      : [];
  files.push(...walk(path.join(root, '..', '..', 'examples')));
  return files;
}

test('the built-in sources, the fixtures and the examples are coloured as the language server colours them', async () => {
  const files = sources().map((p) => ({ path: p, text: readWindows1252(p) }));
  assert.ok(files.length >= 4);
  const tokens = await semanticTokens(files);
  let compared = 0;
  for (const f of files) {
    const text = lines(f.text);
    const server = text.map((l) => new Array(l.length).fill(null));
    for (const t of tokens.get(f.path)) {
      for (let i = t.start; i < t.start + t.length; ++i) server[t.line][i] = t.type;
    }
    const grammar = await scopesOf(f.text);
    text.forEach((line, n) => {
      for (let i = 0; i < line.length; ++i) {
        if (line[i] === ' ' || line[i] === '\t') continue;
        const mine = kindOf(grammar[n][i]);
        assert.equal(
          mine,
          server[n][i],
          `${path.basename(f.path)}:${n + 1}:${i + 1} ("${line}"): the grammar says ${mine}, the server ${server[n][i]}`,
        );
        compared += 1;
      }
    });
  }
  assert.ok(compared > 10000, `only ${compared} characters compared`);
});

test('the fixtures are a scenario the program accepts', () => {
  const dir = path.join(root, 'test', 'fixtures');
  execFileSync(program(), ['check', '-Wno-row-before-generale', '--werror', 'VALLE_linea.txt', 'VALLE_12-.txt'], {
    cwd: dir,
    stdio: 'pipe',
  });
});
