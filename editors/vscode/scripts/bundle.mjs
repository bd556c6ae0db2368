// Bundles the compiled extension (out/, from tsc) with the npm packages it
// uses into dist/extension.js, so that the .vsix holds one script and no
// node_modules; writes ThirdPartyNotices.txt with the licence of every package
// the bundle took code from, and copies the project's LICENSE beside it.
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
process.chdir(here);

const result = await esbuild.build({
  entryPoints: ['out/extension.js'],
  bundle: true,
  platform: 'node',
  format: 'cjs',
  // The Node of the oldest VS Code the extension accepts (engines.vscode).
  target: 'node18',
  external: ['vscode'],
  minify: true,
  outfile: 'dist/extension.js',
  metafile: true,
  logLevel: 'warning',
});

// The packages whose files went into the bundle: the folder after the last
// node_modules/ of each input, with its scope.
const packages = new Set();
for (const input of Object.keys(result.metafile.inputs)) {
  const m = /(?:^|\/)node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input.slice(input.lastIndexOf('node_modules/')));
  if (m) packages.add(input.slice(0, input.lastIndexOf('node_modules/')) + 'node_modules/' + m[1]);
}
const notices = [
  'The extension (dist/extension.js) includes code of the following npm packages,',
  'each under its own licence, given here in full.',
  '',
];
const read = (dir) => ({ dir, ...JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8')) });
for (const pkg of [...packages].map(read).sort((a, b) => a.name.localeCompare(b.name))) {
  const dir = pkg.dir;
  const licenceFile = fs
    .readdirSync(dir)
    .find((f) => /^(licen[cs]e|copying)(\.(md|txt))?$/i.test(f));
  if (!licenceFile) throw new Error(`${pkg.name} ships no licence file: its notice cannot be given`);
  notices.push('-'.repeat(78), `${pkg.name} ${pkg.version} (${pkg.license})`, '');
  notices.push(fs.readFileSync(path.join(dir, licenceFile), 'utf8').trim(), '');
}
fs.writeFileSync('ThirdPartyNotices.txt', notices.join('\n'));
fs.copyFileSync(path.join('..', '..', 'LICENSE'), 'LICENSE');
console.log(`bundle: dist/extension.js, ${fs.statSync('dist/extension.js').size} bytes, ` +
  `code of ${packages.size} packages (ThirdPartyNotices.txt)`);
