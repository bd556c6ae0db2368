// What the extension does with the scenario-builder program, apart from VS
// Code itself: finding the program, reading which subcommands it has, finding
// the pair of sources that a file belongs to, running a subcommand and
// decoding what it prints. Kept free of the `vscode` module so that the tests
// run it under plain Node against the real program.
import { spawn } from 'node:child_process';
import * as fs from 'node:fs';
import * as path from 'node:path';

export const PROGRAM_NAME = 'scenario-builder';

/**
 * How a message reaches the user's language: `t` takes the English text,
 * which is also the key of its translation, with {0}, {1}... where the
 * arguments go. The extension gives VS Code's `vscode.l10n`; under plain
 * Node (the tests) the English is given with its places filled.
 */
export interface L10n {
  t(message: string, ...args: Array<string | number | boolean>): string;
}

const english: L10n = {
  t: (message, ...args) =>
    message.replace(/\{(\d+)\}/g, (place, i: string) => (Number(i) < args.length ? String(args[Number(i)]) : place)),
};

let l10n: L10n = english;

/** The translations that this module's messages go through from now on; gives the ones before. */
export function useL10n(translations: L10n): L10n {
  const before = l10n;
  l10n = translations;
  return before;
}

/**
 * The program's global option for VS Code's display language (`it`,
 * `it-IT`...): `--lang it` for Italian, nothing for any other language, where
 * the program's own choice from the locale holds. A global option goes
 * before the subcommand.
 */
export function languageArguments(displayLanguage: string | undefined): string[] {
  return /^it(?:[-_]|$)/i.test(displayLanguage ?? '') ? ['--lang', 'it'] : [];
}

/** A subcommand's arguments with the language option before them. */
export function inLanguage(displayLanguage: string | undefined, args: string[]): string[] {
  return [...languageArguments(displayLanguage), ...args];
}

function isFile(p: string): boolean {
  try {
    return fs.statSync(p).isFile();
  } catch {
    return false;
  }
}

function isDirectory(p: string): boolean {
  try {
    return fs.statSync(p).isDirectory();
  } catch {
    return false;
  }
}

function isExecutable(p: string, platform: NodeJS.Platform): boolean {
  if (!isFile(p)) return false;
  if (platform === 'win32') return true;
  try {
    fs.accessSync(p, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// The names to try in one folder, best first. On Windows the console program
// (.com) comes before the windowed one (.exe): a language server and the
// commands talk to it through pipes, which is what the console program is for.
function candidates(platform: NodeJS.Platform): string[] {
  return platform === 'win32' ? [`${PROGRAM_NAME}.com`, `${PROGRAM_NAME}.exe`] : [PROGRAM_NAME];
}

// The PATH of an environment, whatever the letter case of its name (Windows
// spells it Path).
function searchPath(env: NodeJS.ProcessEnv): string {
  for (const [name, value] of Object.entries(env)) {
    if (name.toUpperCase() === 'PATH' && value) return value;
  }
  return '';
}

/**
 * The program to run, or undefined when there is none.
 *
 * `setting` (scenarioBuilder.path) names the program or the folder that holds
 * it; when it is empty the folders of the PATH are searched in order. On
 * Windows a setting that names scenario-builder.exe gives the .com beside it
 * when there is one.
 */
export function findProgram(
  setting: string | undefined,
  env: NodeJS.ProcessEnv = process.env,
  platform: NodeJS.Platform = process.platform,
): string | undefined {
  const inFolder = (folder: string) =>
    candidates(platform)
      .map((name) => path.join(folder, name))
      .find((file) => isExecutable(file, platform));
  const wanted = (setting ?? '').trim();
  if (wanted !== '') {
    if (isDirectory(wanted)) return inFolder(wanted);
    if (platform === 'win32' && path.basename(wanted).toLowerCase() === `${PROGRAM_NAME}.exe`) {
      const console = path.join(path.dirname(wanted), `${PROGRAM_NAME}.com`);
      if (isFile(console)) return console;
    }
    return isExecutable(wanted, platform) ? wanted : undefined;
  }
  for (const entry of searchPath(env).split(platform === 'win32' ? ';' : ':')) {
    const folder = entry.trim().replace(/^"(.*)"$/, '$1');
    if (folder === '') continue;
    const found = inFolder(folder);
    if (found) return found;
  }
  return undefined;
}

/**
 * The subcommands that the program's --help lists: the first list under a
 * heading ("Subcommands:") whose entries are not options. The heading is
 * not matched by its words, which are in the language the program speaks
 * (from the user's locale: "Sottocomandi:" in Italian).
 */
export function subcommandsOf(help: string): string[] {
  let names: string[] | undefined;
  for (const line of help.split(/\r?\n/)) {
    if (/^\S.*:\]?\s*$/.test(line)) {
      names = [];
      continue;
    }
    const m = /^ {2}(\S+)/.exec(line);
    if (names && m && !m[1].startsWith('-')) {
      names.push(m[1]);
      continue;
    }
    if (names && names.length > 0) return names;
    names = undefined;
  }
  return names ?? [];
}

/** The line source and the train sources of the scenario a file belongs to. */
export interface ScenarioSources {
  folder: string;
  line: string;
  trains: string[]; // by name, as the language server orders them
}

const LINE_SUFFIX = '_linea.txt';
const TRAIN_SUFFIX = '-.txt';

// ID and NUM of a train source ID_NUM-.txt: NUM is what follows the last "_".
function trainSourceParts(name: string): { id: string; train: string } | undefined {
  if (!name.endsWith(TRAIN_SUFFIX)) return undefined;
  const stem = name.slice(0, -TRAIN_SUFFIX.length);
  const underscore = stem.lastIndexOf('_');
  if (underscore <= 0 || underscore + 1 === stem.length) return undefined;
  return { id: stem.slice(0, underscore), train: stem.slice(underscore + 1) };
}

/**
 * The sources that go with `file`: for a line source ID_linea.txt, itself and
 * the train sources ID_NUM-.txt beside it; for a train source, the line
 * source of its ID and itself. A string says why there is no pair.
 */
export function scenarioSources(file: string): ScenarioSources | string {
  const folder = path.dirname(file);
  const name = path.basename(file);
  if (name.endsWith(LINE_SUFFIX) && name.length > LINE_SUFFIX.length) {
    const id = name.slice(0, -LINE_SUFFIX.length);
    let names: string[] = [];
    try {
      names = fs.readdirSync(folder);
    } catch {
      // A folder that cannot be listed has no train source to offer.
    }
    const trains = names
      .filter((n) => trainSourceParts(n)?.id === id && isFile(path.join(folder, n)))
      .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
      .map((n) => path.join(folder, n));
    if (trains.length === 0) {
      return l10n.t('{0} has no train source beside it ({1})', name, `${id}_NUM${TRAIN_SUFFIX}`);
    }
    return { folder, line: file, trains };
  }
  const parts = trainSourceParts(name);
  if (!parts) {
    return l10n.t(
      '{0} is neither a line source ({1}) nor a train source ({2})',
      name,
      `ID${LINE_SUFFIX}`,
      `ID_NUM${TRAIN_SUFFIX}`,
    );
  }
  const line = path.join(folder, parts.id + LINE_SUFFIX);
  if (!isFile(line)) return l10n.t('{0} has no line source beside it ({1})', name, parts.id + LINE_SUFFIX);
  return { folder, line, trains: [file] };
}

// Windows-1252's characters for the bytes 0x80 to 0x9F; the other bytes are
// the Unicode characters of the same number. (Node's own decoder of this name
// maps these bytes as Latin-1 does.)
const CP1252_HIGH = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039,
  0x152, 0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc,
  0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178,
];

export function decodeWindows1252(bytes: Uint8Array): string {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b >= 0x80 && b < 0xa0 ? CP1252_HIGH[b - 0x80] : b);
  return s;
}

const utf8 = new TextDecoder('utf-8', { fatal: true });

/**
 * The program's output as text. Its messages quote the source lines as they
 * are, in Windows-1252, while the file names it prints are the system's
 * (UTF-8 on Linux): each line is read as UTF-8 when it is valid UTF-8, which
 * a line of Windows-1252 text with accented letters almost never is, and as
 * Windows-1252 otherwise.
 */
export function decodeOutput(bytes: Uint8Array): string {
  const out: string[] = [];
  let start = 0;
  for (let i = 0; i <= bytes.length; ++i) {
    if (i < bytes.length && bytes[i] !== 0x0a) continue;
    const line = bytes.subarray(start, i);
    let text: string;
    try {
      text = utf8.decode(line);
    } catch {
      text = decodeWindows1252(line);
    }
    out.push(text);
    start = i + 1;
  }
  return out.join('\n');
}

export interface RunResult {
  status: number; // the exit status; -1 when the program could not be started or was stopped
  output: string; // standard output and standard error, decoded
  error?: string; // why it could not be started, or what stopped it
}

/**
 * Runs the program with `args` in `cwd` and collects what it prints, its
 * standard output and standard error in the order they came.
 */
export function runProgram(
  program: string,
  args: string[],
  cwd: string,
  timeoutMs = 120_000,
): Promise<RunResult> {
  return new Promise((resolve) => {
    const chunks: Buffer[] = [];
    let failure: string | undefined;
    const child = spawn(program, args, { cwd, windowsHide: true, stdio: ['ignore', 'pipe', 'pipe'] });
    const timer = setTimeout(() => {
      failure = l10n.t('stopped after {0} s', timeoutMs / 1000);
      child.kill();
    }, timeoutMs);
    child.stdout.on('data', (c: Buffer) => chunks.push(c));
    child.stderr.on('data', (c: Buffer) => chunks.push(c));
    child.on('error', (e) => {
      failure = e.message;
    });
    child.on('close', (code) => {
      clearTimeout(timer);
      const output = decodeOutput(Buffer.concat(chunks));
      if (failure !== undefined || code === null) {
        resolve({ status: -1, output, error: failure ?? l10n.t('stopped by a signal') });
      } else {
        resolve({ status: code, output });
      }
    });
  });
}

/**
 * The subcommands of a program, from its --help; empty when it cannot say.
 * A build without the HTTP server does not list `serve`, so that the preview
 * is offered only by a program that can serve it.
 */
export async function programSubcommands(program: string): Promise<string[]> {
  const r = await runProgram(program, ['--help'], path.dirname(program), 15_000);
  return r.status === 0 ? subcommandsOf(r.output) : [];
}

/** The arguments of `check` and `compile` for a line source and a train source. */
export function checkArguments(line: string, train: string): string[] {
  return ['check', line, train];
}

export function compileArguments(line: string, train: string, folder: string): string[] {
  return ['compile', line, train, '-o', folder];
}

/**
 * The arguments of `serve` for a pair: the scenario's folder, and the train
 * by the number in its source's name (ID_NUM-.txt).
 */
export function serveArguments(folder: string, train: string): string[] {
  const number = /_([^_]+)-\.txt$/i.exec(path.basename(train))?.[1];
  return ['serve', folder, ...(number ? ['--train', number] : [])];
}

/** The first address a program prints, as `serve` announces where it listens. */
export function addressIn(text: string): string | undefined {
  return /\bhttps?:\/\/[^\s"'<>]+/.exec(text)?.[0];
}
