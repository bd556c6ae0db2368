// The live preview in a real browser: starts `serve` on the built-in
// scenario, opens its page in headless Chromium on a stretch of the line,
// and edits the sources as an author would: moves a station (the page shows
// it moved, on the same stretch), adds an error (the banner and the marker
// appear at its kilometre, and a click on it in the panel centres the line
// there), fixes it (they go), saves by writing a new file and renaming it
// over the old, and stops and starts the server again (the page says it lost
// the server and follows the new one by itself); asked for Italian, the page
// speaks Italian. Screenshots of each step go to the work folder.
//
//   node --experimental-websocket ci/serve_check.mjs PROGRAM WORK_FOLDER
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser } from './cdp.mjs';

const [exe, work] = process.argv.slice(2);
const src = join(work, 'src');
execFileSync(exe, ['sources', '-o', src]);
const lineFile = join(src, 'BORGOLUCE_linea.txt');
const trainFile = join(src, 'BORGOLUCE_5127-.txt');
const line = readFileSync(lineFile, 'latin1');
const train = readFileSync(trainFile, 'latin1');

// Every server this check starts ends with it, whatever happens.
const servers = [];
process.on('exit', () => { for (const s of servers) s.kill(); });

function startServer(port) {
  const server = spawn(exe, ['serve', src, '--port', String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(server);
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('serve did not start: ' + text)), 10000);
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/at (http:\/\/127\.0\.0\.1:(\d+)\/)/);
      if (m) { clearTimeout(timer); resolve({ server, address: m[1], port: Number(m[2]) }); }
    });
  });
}

const failures = [];
function expect(ok, what) {
  if (!ok) failures.push(what);
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
}

let { server, address, port } = await startServer(0);
const page = await openBrowser(address + '#km=0-40');
const version = async () => Number(await page.attribute('data-live-version'));
try {
  await page.waitFor(`document.documentElement.getAttribute('data-ready') === '1' &&
                      Number(document.documentElement.getAttribute('data-live-version')) >= 1`);
  const stretch = await page.attribute('data-visible-km');
  expect(stretch === '0.000-40.000', `the page opens on the stretch of its address (${stretch})`);
  await page.screenshot(join(work, '1-opened.png'));

  // A station moved: CAMPOSERENO from 6700 m to 7200 m, saved in place.
  writeFileSync(trainFile, train.replace('stazione,    6700,', 'stazione,    7200,'), 'latin1');
  await page.waitFor(`(document.documentElement.getAttribute('data-live-stations') || '').includes('CAMPOSERENO@7200')`,
    10000, 'the moved station');
  expect(await page.attribute('data-visible-km') === stretch, 'the station moved, on the same stretch');
  await page.screenshot(join(work, '2-station-moved.png'));

  // An error: a sign on a cell already taken, at 27750 m.
  const sign = line.split('\n').find((l) => l.startsWith('cartello_indicatore,  27750'));
  writeFileSync(lineFile, line.replace(sign, sign + '\n' + sign), 'latin1');
  await page.waitFor(`(document.documentElement.getAttribute('data-live-problem') || '') !== ''`, 10000, 'the banner');
  expect(await page.evaluate(`!document.getElementById('live-banner').hidden &&
      document.getElementById('live-banner').textContent.includes('BORGOLUCE_linea.txt:')`),
    'the banner says why, with the file and line');
  expect(await page.attribute('data-live-markers') === '27750', 'the error is marked at 27750 m on the profile');
  expect((await page.attribute('data-live-stations')).includes('CAMPOSERENO@7200'), 'the last good scenario stays');
  await page.screenshot(join(work, '3-error.png'));
  await page.evaluate(`document.querySelector('#live-diagnostics li.error').click()`);
  await page.waitFor(`(function () {
      const [a, b] = document.documentElement.getAttribute('data-visible-km').split('-').map(Number);
      return a < 27.75 && 27.75 < b && b - a < 40; })()`, 5000, 'the line centred on the error');
  expect(true, 'a click in the panel centres the line on the error');
  await page.screenshot(join(work, '4-error-shown.png'));

  // Fixed, and saved by writing a new file and renaming it over the old.
  const before = await version();
  writeFileSync(lineFile + '.tmp', line, 'latin1');
  renameSync(lineFile + '.tmp', lineFile);
  await page.waitFor(`document.documentElement.getAttribute('data-live-problem') === '' &&
      Number(document.documentElement.getAttribute('data-live-version')) > ${before}`, 10000, 'the fix');
  expect(await page.evaluate(`document.getElementById('live-banner').hidden`), 'the banner goes when fixed');
  expect(await page.attribute('data-live-markers') === '', 'the marker goes when fixed');
  await page.screenshot(join(work, '5-fixed.png'));

  // The server stopped and started again on its port.
  server.kill();
  await page.waitFor(`document.documentElement.getAttribute('data-live-state') === 'lost'`, 10000, 'the lost server');
  expect(await page.evaluate(`document.getElementById('live-connection').textContent.includes('Lost the server')`),
    'the page says it lost the server');
  await page.screenshot(join(work, '6-lost.png'));
  writeFileSync(trainFile, train, 'latin1');
  ({ server } = await startServer(port));
  await page.waitFor(`document.documentElement.getAttribute('data-live-state') === 'connected' &&
      (document.documentElement.getAttribute('data-live-stations') || '').includes('CAMPOSERENO@6700')`,
    15000, 'the reconnection');
  expect(true, 'the page reconnects by itself and shows the sources as they are now');
  const errors = await page.attribute('data-errors');
  expect(errors === '', `the page recorded no error (${errors})`);
  await page.screenshot(join(work, '7-reconnected.png'));

  // A browser that asks for Italian (Accept-Language) gets the page in Italian.
  await page.send('Network.enable');
  await page.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Language': 'it-IT,it;q=0.9' } });
  await page.send('Page.reload');
  await page.waitFor(`document.documentElement.lang === 'it' &&
      document.documentElement.getAttribute('data-ready') === '1' &&
      document.documentElement.getAttribute('data-live-state') === 'connected'`, 10000, 'the Italian page');
  const words = await page.evaluate(`[document.querySelector('#profile-section h2').textContent,
      document.querySelector('#live-diagnostics h2').textContent, document.getElementById('summary').textContent]`);
  expect(words[0].startsWith('Profilo') && words[1].startsWith('Errori e avvertimenti') && words[2].includes(' stazioni'),
    `asked for Italian, the page speaks Italian (${words.join(' | ').slice(0, 160)})`);
  expect(await page.attribute('data-errors') === '', 'the Italian page recorded no error');
  await page.screenshot(join(work, '8-italian.png'));
} catch (e) {
  failures.push(String(e));
  console.log('FAIL ' + e);
  await page.screenshot(join(work, 'failed.png')).catch(() => {});
} finally {
  await page.close();
  server.kill();
}
if (failures.length > 0) {
  console.log(`serve check: ${failures.length} failures`);
  process.exit(1);
}
console.log('serve: the live page follows the sources in Chromium: moves, errors, fixes, renames and restarts');
