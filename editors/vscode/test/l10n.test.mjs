// The extension's words in Italian: every message the code gives through
// l10n.t (vscode.l10n.t in extension.ts, the same translations in
// program.ts) has its Italian in l10n/bundle.l10n.it.json with the same
// places, and no entry there is left over; every %key% of package.json is in
// package.nls.json and package.nls.it.json, which hold no other keys; no
// message box is given a text that skips the translations. The code is read
// with TypeScript's own parser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { root } from './support.mjs';

const require = createRequire(import.meta.url);
const ts = require('typescript');

const readJson = (file) => JSON.parse(fs.readFileSync(path.join(root, file), 'utf8'));

// The text of a message key: a string literal, or literals joined with +
// (a long message split over lines). Undefined for anything else.
function literalText(node) {
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return node.text;
  if (ts.isParenthesizedExpression(node)) return literalText(node.expression);
  if (ts.isBinaryExpression(node) && node.operatorToken.kind === ts.SyntaxKind.PlusToken) {
    const left = literalText(node.left);
    const right = literalText(node.right);
    return left !== undefined && right !== undefined ? left + right : undefined;
  }
  return undefined;
}

// l10n.t(...) and vscode.l10n.t(...).
function isL10nCall(node) {
  if (!ts.isCallExpression(node) || !ts.isPropertyAccessExpression(node.expression)) return false;
  const callee = node.expression;
  if (callee.name.text !== 't') return false;
  const owner = callee.expression;
  return (
    (ts.isIdentifier(owner) && owner.text === 'l10n') ||
    (ts.isPropertyAccessExpression(owner) && owner.name.text === 'l10n')
  );
}

// The keys the code uses, the calls whose key is not a literal, and the
// message boxes given a text of their own, each with its place.
function scan(sources) {
  const keys = new Map();
  const problems = [];
  for (const file of sources) {
    const text = fs.readFileSync(file, 'utf8');
    const sf = ts.createSourceFile(file, text, ts.ScriptTarget.ES2022, true);
    const where = (node) => `${path.basename(file)}:${sf.getLineAndCharacterOfPosition(node.getStart()).line + 1}`;
    const visit = (node) => {
      if (isL10nCall(node)) {
        const key = node.arguments.length > 0 ? literalText(node.arguments[0]) : undefined;
        if (key === undefined) problems.push(`${where(node)}: the message of l10n.t is not a literal`);
        else keys.set(key, where(node));
      } else if (
        ts.isCallExpression(node) &&
        ts.isPropertyAccessExpression(node.expression) &&
        /^show(Error|Warning|Information)Message$/.test(node.expression.name.text)
      ) {
        for (const arg of node.arguments) {
          if (literalText(arg) !== undefined || ts.isTemplateExpression(arg)) {
            problems.push(`${where(arg)}: ${node.expression.name.text} is given a text without l10n.t`);
          }
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(sf);
  }
  return { keys, problems };
}

const places = (message) => [...new Set(message.match(/\{\d+\}/g) ?? [])].sort();

test('every message of the code has its Italian, with the same places, and the bundle no other entry', () => {
  const src = path.join(root, 'src');
  const sources = fs.readdirSync(src).filter((f) => f.endsWith('.ts')).map((f) => path.join(src, f));
  const { keys, problems } = scan(sources);
  assert.deepEqual(problems, []);
  assert.ok(keys.size >= 10, `only ${keys.size} messages found: is the scan still reading the calls?`);
  assert.equal(readJson('package.json').l10n, './l10n');
  const italian = readJson('l10n/bundle.l10n.it.json');
  const missing = [...keys].filter(([k]) => typeof italian[k] !== 'string').map(([k, at]) => `${at}: ${k}`);
  assert.deepEqual(missing, [], 'messages without Italian');
  const unused = Object.keys(italian).filter((k) => !keys.has(k));
  assert.deepEqual(unused, [], 'Italian for messages the code no longer gives');
  for (const [k, it] of Object.entries(italian)) {
    assert.deepEqual(places(it), places(k), `the places of "${k}" in its Italian "${it}"`);
  }
});

test('every %key% of package.json is in both nls files, and they hold no other key', () => {
  const manifest = fs.readFileSync(path.join(root, 'package.json'), 'utf8');
  const used = [...manifest.matchAll(/"%([^"%]+)%"/g)].map((m) => m[1]).sort();
  assert.ok(used.includes('description') && used.includes('command.check.title'), String(used));
  for (const file of ['package.nls.json', 'package.nls.it.json']) {
    const nls = readJson(file);
    assert.deepEqual(Object.keys(nls).sort(), used, file);
    for (const [k, v] of Object.entries(nls)) assert.ok(typeof v === 'string' && v.trim() !== '', `${file}: ${k}`);
  }
});

test('the scan finds what it must refuse', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'l10n-scan-'));
  try {
    const file = path.join(dir, 'sample.ts');
    fs.writeFileSync(
      file,
      [
        "vscode.l10n.t('a ' + 'b {0}', x);",
        'l10n.t(`c`);',
        'vscode.l10n.t(message);',
        "vscode.window.showErrorMessage(`failed: ${why}`);",
        "vscode.window.showWarningMessage(vscode.l10n.t('d'), 'Retry');",
        'vscode.window.showInformationMessage(text);',
      ].join('\n'),
    );
    const { keys, problems } = scan([file]);
    assert.deepEqual([...keys.keys()], ['a b {0}', 'c', 'd']);
    assert.deepEqual(problems, [
      'sample.ts:3: the message of l10n.t is not a literal',
      'sample.ts:4: showErrorMessage is given a text without l10n.t',
      'sample.ts:5: showWarningMessage is given a text without l10n.t',
    ]);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
