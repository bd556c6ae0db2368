// The live preview's loop, from the moment a save ends to the moment the
// page has redrawn, in headless Chromium, for the built-in scenario and a
// generated 1000 km one in the same run, split into noticing the change,
// compiling, sending and drawing, beside the sum of a compile and a redraw
// measured in the same rounds (the target: the loop within 1.5 times it).
//
//   node --experimental-websocket bench/serve_timing.mjs PROGRAM WORK ROUNDS
//
// WORK holds one folder of sources per scenario (builtin/, gen1000/), as
// bench/serve_timing.sh writes them. Each round saves the train source with
// one station renamed, then reads the times the server and the page record:
// noticedAt and builtAt (the server's clock, which is the page's: one
// machine), the compile's own duration, when the page took the update and
// when it had drawn it.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser } from '../ci/cdp.mjs';

const [exe, work, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 15);
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[(s.length - 1) >> 1]; };

const servers = [];
process.on('exit', () => { for (const s of servers) s.kill(); });

function startServer(dir) {
  const server = spawn(exe, ['serve', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(server);
  return new Promise((resolve, reject) => {
    let text = '';
    setTimeout(() => reject(new Error('serve did not start')), 20000);
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/at (http:\S+)/);
      if (m) resolve({ server, address: m[1] });
    });
  });
}

async function measure(name, trainFile, station) {
  const dir = join(work, name);
  const source = readFileSync(join(dir, trainFile), 'latin1');
  const { server, address } = await startServer(dir);
  const page = await openBrowser(address);
  const rows = [];
  try {
    await page.waitFor(`document.documentElement.getAttribute('data-ready') === '1' &&
        Number(document.documentElement.getAttribute('data-live-version')) >= 1`, 60000);
    for (let i = 0; i <= rounds; ++i) {
      const version = Number(await page.attribute('data-live-version'));
      const renamed = source.replace(station, station.slice(0, -2) + String(i % 100).padStart(2, '0'));
      writeFileSync(join(dir, trainFile), renamed, 'latin1');
      const saved = Date.now();
      await page.waitFor(`Number(document.documentElement.getAttribute('data-live-version')) > ${version}`, 60000);
      await new Promise((r) => setTimeout(r, 300));  // let a second compile of the same save pass
      const u = JSON.parse(await page.attribute('data-live-update'));
      const drawnAt = Number(await page.attribute('data-live-drawn-at'));
      const drawMs = Number(await page.attribute('data-live-draw-ms'));
      if (i === 0) continue;  // the first round warms the browser up
      rows.push({
        notice: u.noticedAt - saved, compile: u.builtAt - u.noticedAt, send: u.receivedAt - u.builtAt,
        draw: drawnAt - u.receivedAt, loop: drawnAt - saved, compileMs: u.compileMs, drawMs,
      });
    }
  } finally {
    await page.close();
    server.kill();
  }
  const m = (k) => median(rows.map((r) => r[k]));
  const sum = m('compileMs') + m('drawMs');
  console.log(`| ${name} | ${m('notice').toFixed(1)} | ${m('compile').toFixed(1)} | ${m('send').toFixed(1)} | ` +
    `${m('draw').toFixed(1)} | ${m('loop').toFixed(1)} | ${m('compileMs').toFixed(1)} + ${m('drawMs').toFixed(1)} | ` +
    `${(m('loop') / sum).toFixed(2)} |`);
  return m('loop') / sum;
}

console.log(`medians of ${rounds} saves, in ms`);
console.log('| scenario | notice | compile | send | draw | save to redraw | compile + redraw alone | ratio |');
console.log('|---|---|---|---|---|---|---|---|');
await measure('builtin', 'BORGOLUCE_5127-.txt', 'CAMPOSERENO');
await measure('gen1000', 'GEN1000_9000-.txt', process.env.GEN_STATION || 'STAZIONE 0002');
