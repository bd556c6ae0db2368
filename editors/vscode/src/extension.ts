// The extension: the language client that starts `scenario-builder lsp` for
// the scenario sources, the commands that check and compile the scenario of
// the open source, and, with a program that has the HTTP server (its --help
// lists `serve`), its live preview.
import { ChildProcess, spawn } from 'node:child_process';
import * as path from 'node:path';
import * as vscode from 'vscode';
import { LanguageClient, StreamInfo } from 'vscode-languageclient/node';
import {
  addressIn,
  checkArguments,
  compileArguments,
  decodeOutput,
  findProgram,
  inLanguage,
  programSubcommands,
  runProgram,
  scenarioSources,
  serveArguments,
  useL10n,
} from './program';

const LANGUAGE = 'scenario';
const SERVE_AVAILABLE = 'scenarioBuilder.serveAvailable';

let extensionUri: vscode.Uri;
let output: vscode.OutputChannel;
let client: LanguageClient | undefined;
let server: ChildProcess | undefined;
let previewCommand: vscode.Disposable | undefined;
// One `serve` per pair of sources, stopped with the extension.
const previews = new Map<string, { process: ChildProcess; address: Promise<string> }>();

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  extensionUri = context.extensionUri;
  // The messages of the pair finding and the runs, in VS Code's display language.
  useL10n(vscode.l10n);
  output = vscode.window.createOutputChannel('scenario-builder');
  context.subscriptions.push(
    output,
    vscode.commands.registerCommand('scenarioBuilder.check', () => runOnScenario('check')),
    vscode.commands.registerCommand('scenarioBuilder.compile', () => runOnScenario('compile')),
    vscode.workspace.onDidChangeConfiguration((e) => {
      if (e.affectsConfiguration('scenarioBuilder.path')) void start();
    }),
    { dispose: stopPreviews },
  );
  await start();
}

export async function deactivate(): Promise<void> {
  stopPreviews();
  previewCommand?.dispose();
  await client?.stop();
  server?.kill();
}

function configuredPath(): string {
  return vscode.workspace.getConfiguration('scenarioBuilder').get<string>('path', '');
}

function locateProgram(): string | undefined {
  return findProgram(configuredPath());
}

// (Re)starts the language server with the program the settings give, and
// offers the preview when that program has `serve`.
async function start(): Promise<void> {
  if (client) {
    const old = client;
    client = undefined;
    await old.stop().catch(() => undefined);
  }
  server?.kill();
  server = undefined;
  previewCommand?.dispose();
  previewCommand = undefined;
  stopPreviews();
  await vscode.commands.executeCommand('setContext', SERVE_AVAILABLE, false);

  const program = locateProgram();
  if (!program) {
    void reportMissingProgram();
    return;
  }
  // The extension starts the server itself: with no console window for the
  // console program on Windows, and its standard error, a report for a
  // person, decoded as the commands' output is.
  const startServer = async (): Promise<StreamInfo> => {
    server?.kill();
    const child = spawn(program, ['lsp'], { windowsHide: true });
    server = child;
    child.stderr.on('data', (chunk: Buffer) => output.append(decodeOutput(chunk)));
    child.on('error', (e) => output.appendLine(`scenario-builder lsp: ${e.message}`));
    return { reader: child.stdout, writer: child.stdin };
  };
  client = new LanguageClient(
    'scenarioBuilder',
    'scenario-builder',
    startServer,
    {
      // The server reads the other source of a pair from disk: only files.
      documentSelector: [{ scheme: 'file', language: LANGUAGE }],
      outputChannel: output,
    },
  );
  try {
    await client.start();
  } catch (e) {
    void vscode.window.showErrorMessage(
      vscode.l10n.t('scenario-builder: the language server ({0} lsp) did not start: {1}', program, String(e)),
    );
  }

  if ((await programSubcommands(program)).includes('serve')) {
    previewCommand = vscode.commands.registerCommand('scenarioBuilder.preview', () => openPreview());
    await vscode.commands.executeCommand('setContext', SERVE_AVAILABLE, true);
  }
}

async function reportMissingProgram(): Promise<void> {
  const setting = configuredPath().trim();
  const message =
    setting !== ''
      ? vscode.l10n.t(
          'scenario-builder was not found at "{0}" (the setting scenarioBuilder.path). ' +
            'The sources are coloured, but not checked.',
          setting,
        )
      : vscode.l10n.t(
          'scenario-builder was not found on the PATH: install it, or give its place in the setting ' +
            'scenarioBuilder.path. Until then the sources are coloured, but not checked.',
        );
  const install = vscode.l10n.t('How to install it');
  const settings = vscode.l10n.t('Open the setting');
  const choice = await vscode.window.showErrorMessage(message, install, settings);
  if (choice === install) {
    await vscode.commands.executeCommand(
      'markdown.showPreview',
      vscode.Uri.joinPath(extensionUri, 'README.md'),
    );
  } else if (choice === settings) {
    await vscode.commands.executeCommand('workbench.action.openSettings', 'scenarioBuilder.path');
  }
}

// The line source and the train source of the active editor's scenario,
// asking which train source when the line has several; undefined (after
// saying why) when there is no pair.
async function activePair(): Promise<{ folder: string; line: string; train: string } | undefined> {
  const document = vscode.window.activeTextEditor?.document;
  if (!document || document.languageId !== LANGUAGE || document.uri.scheme !== 'file') {
    void vscode.window.showWarningMessage(
      vscode.l10n.t('scenario-builder: open a line source or a train source first.'),
    );
    return undefined;
  }
  const found = scenarioSources(document.uri.fsPath);
  if (typeof found === 'string') {
    void vscode.window.showWarningMessage(vscode.l10n.t('scenario-builder: {0}.', found));
    return undefined;
  }
  let train = found.trains[0];
  if (found.trains.length > 1) {
    const picked = await vscode.window.showQuickPick(
      found.trains.map((t) => path.basename(t)),
      { placeHolder: vscode.l10n.t('The train source to go with {0}', path.basename(found.line)) },
    );
    if (!picked) return undefined;
    train = path.join(found.folder, picked);
  }
  // The program reads the files from disk: save what the editor holds.
  for (const file of [found.line, train]) {
    const open = vscode.workspace.textDocuments.find((d) => d.uri.fsPath === file);
    if (open?.isDirty && !(await open.save())) {
      void vscode.window.showErrorMessage(
        vscode.l10n.t('scenario-builder: {0} could not be saved.', path.basename(file)),
      );
      return undefined;
    }
  }
  return { folder: found.folder, line: found.line, train };
}

function quoted(arg: string): string {
  return /[\s"]/.test(arg) ? `"${arg.replace(/"/g, '\\"')}"` : arg;
}

// The program and the pair of sources of the active editor, or undefined
// after telling the user what is missing.
async function programAndPair() {
  const program = locateProgram();
  if (!program) {
    void reportMissingProgram();
    return undefined;
  }
  const pair = await activePair();
  return pair ? { program, pair } : undefined;
}

async function runOnScenario(kind: 'check' | 'compile'): Promise<void> {
  const found = await programAndPair();
  if (!found) return;
  const { program, pair } = found;
  // The program's report in VS Code's display language.
  const args = inLanguage(
    vscode.env.language,
    kind === 'check'
      ? checkArguments(pair.line, pair.train)
      : compileArguments(pair.line, pair.train, pair.folder),
  );
  output.clear();
  output.show(true);
  output.appendLine(`> ${[program, ...args].map(quoted).join(' ')}`);
  const result = await vscode.window.withProgress(
    { location: vscode.ProgressLocation.Window, title: `scenario-builder ${kind}` },
    () => runProgram(program, args, pair.folder),
  );
  output.append(result.output);
  const last = result.output.trim().split('\n').pop()?.trim() ?? '';
  if (result.status === 0) {
    void vscode.window.showInformationMessage(
      vscode.l10n.t('scenario-builder {0}: {1}', kind, last || vscode.l10n.t('done')),
    );
  } else if (result.status === 1) {
    void vscode.window.showErrorMessage(
      vscode.l10n.t('scenario-builder {0}: {1}; the list is in the output.', kind, last),
    );
  } else {
    const why = result.error ?? vscode.l10n.t('exit status {0}', result.status);
    output.appendLine(`(${why})`);
    void vscode.window.showErrorMessage(vscode.l10n.t('scenario-builder {0} failed ({1}); see the output.', kind, why));
  }
}

function stopPreviews(): void {
  for (const p of previews.values()) p.process.kill();
  previews.clear();
}

// Starts `scenario-builder serve FOLDER --train NUM` for the pair's folder
// and train (NUM from the train source's name, ID_NUM-.txt) and gives the
// address it prints.
function startServe(program: string, folder: string, train: string, key: string) {
  // Its messages in the output, and its page where the browser asks for no
  // language the program speaks, in VS Code's display language.
  const child = spawn(program, inLanguage(vscode.env.language, serveArguments(folder, train)), {
    cwd: folder,
    windowsHide: true,
  });
  const address = new Promise<string>((resolve, reject) => {
    let seen = Buffer.alloc(0);
    const timer = setTimeout(() => reject(new Error(vscode.l10n.t('it named no address within {0} s', 30))), 30_000);
    const read = (chunk: Buffer) => {
      output.append(decodeOutput(chunk));
      seen = Buffer.concat([seen, chunk]);
      const found = addressIn(decodeOutput(seen));
      if (found) {
        clearTimeout(timer);
        resolve(found);
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('error', (e) => reject(e));
    child.on('exit', (code) => {
      clearTimeout(timer);
      if (previews.get(key)?.process === child) previews.delete(key);
      reject(
        new Error(
          code === null
            ? vscode.l10n.t('it was stopped by a signal')
            : vscode.l10n.t('it ended with status {0}', code),
        ),
      );
    });
  });
  const entry = { process: child, address };
  previews.set(key, entry);
  return entry;
}

async function openPreview(): Promise<void> {
  const found = await programAndPair();
  if (!found) return;
  const { program, pair } = found;
  const key = `${pair.line}\n${pair.train}`;
  const entry = previews.get(key) ?? startServe(program, pair.folder, pair.train, key);
  try {
    const address = await vscode.env.asExternalUri(vscode.Uri.parse(await entry.address));
    await vscode.commands.executeCommand('simpleBrowser.api.open', address, {
      viewColumn: vscode.ViewColumn.Beside,
      preserveFocus: true,
    });
  } catch (e) {
    entry.process.kill();
    previews.delete(key);
    output.show(true);
    void vscode.window.showErrorMessage(
      vscode.l10n.t('scenario-builder serve: {0}', e instanceof Error ? e.message : String(e)),
    );
  }
}
