// The web build as a player meets it, in headless Chromium: the picture read
// back from the canvas at 1x against the sim's shots of the same messages,
// keys and taps through the page's real event handlers, the best scores in
// the browser's storage against the sim's block, one game per browser, the
// way out by leaving the page, and the touch buttons of a phone.
//
// Run by run.sh, which builds the site and installs playwright-core; the
// environment names the site, the sim, a work folder and the browser.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { check, closesAfter, expect, expectEqual, results } from './checks.mjs';

const site = process.env.WOBBLIX_SITE;
const sim = process.env.WOBBLIX_SIM;
const boardProgram = process.env.WOBBLIX_BOARD || '';
const work = process.env.WOBBLIX_WORK;
const axeSource = fs.readFileSync(process.env.WOBBLIX_AXE, 'utf8');
const { chromium } = await import(pathToFileURL(path.join(process.env.WOBBLIX_PLAYWRIGHT, 'index.mjs')));

const kScoreKey = 'wobblix/Wobblix.dat';
const kPlaying = 5;

// --- The site, served from this machine ------------------------------------------

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.gif': 'image/gif',
};
// /fixtures/ are files a check writes into its work folder.
const fixtures = path.join(work, 'fixtures');
fs.mkdirSync(fixtures);
// Under /play/ the site is as a board serves it, with a board's API that
// keeps what is posted and answers as posts.answer says.
const posts = { received: [], answer: null };
// The site being served: a check may put a later build in its place.
let served = site;
function board(request, response, url) {
  const json = (status, body) => {
    response.writeHead(status, { 'content-type': 'application/json' });
    response.end(JSON.stringify(body));
  };
  if (url.pathname === '/api/info') return json(200, { board: 'wobblix-board' });
  if (url.pathname !== '/api/runs' || request.method !== 'POST') return json(404, { error: 'no such page' });
  const parts = [];
  request.on('data', (part) => parts.push(part));
  request.on('end', () => {
    posts.received.push({ name: url.searchParams.get('name'), type: request.headers['content-type'], body: Buffer.concat(parts).toString('utf8') });
    json(...posts.answer);
  });
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  if (url.pathname.startsWith('/api/')) return board(request, response, url);
  const name = url.pathname.replace(/^\/play\//, '/').replace(/^\/$/, '/index.html');
  const [root, rest] = name.startsWith('/fixtures/') ? [fixtures, name.slice('/fixtures'.length)] : [served, name];
  const file = path.join(root, path.normalize(rest));
  fs.readFile(file, (error, data) => {
    if (error || !file.startsWith(root)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
    response.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({ executablePath: process.env.WOBBLIX_CHROMIUM });
const problems = [];
function watch(page, who) {
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`${who}: console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`${who}: ${error.message}`));
  return page;
}

async function open(context, who, query = '?test') {
  const page = watch(await context.newPage(), who);
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() !== 'loading');
  return page;
}

const shows = (page) => page.evaluate(() => document.body.dataset.shows);
async function tapPicture(page) {
  const box = await page.locator('#picture').boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}
const label = (page) => page.evaluate(() => document.getElementById('label').innerText);
const stored = (page) => page.evaluate((key) => localStorage.getItem(key), kScoreKey);
const storedReplays = (page) => page.evaluate(() => window.wobblixTest.storedReplays());

// Until a condition the page answers with a promise holds: waitForFunction
// takes the promise itself for a yes.
async function waitUntil(page, condition, arg, timeout = 10000) {
  for (const end = Date.now() + timeout; !(await page.evaluate(condition, arg));) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${condition}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// --- Scenarios: one list of steps, played by the sim and by the page -----------------

// Sim key names and the keys a player presses for them.
const keys = { space: 'Space', left: 'ArrowLeft', right: 'ArrowRight', a: 'a' };

let serial = 0;
// A page and the script it has been given so far. Each play() runs the whole
// script through the sim (from a copy of the score file the page started
// with), then the new steps through the page, comparing at every `shot` (the
// window, pixel for pixel), `store` (the saved block and the screen) and
// `sounds` (the sounds asked for since the last `sounds`).
// pageKeys: the keys the page is given for the sim's names, when they are
// not the usual ones. With `marks` (play.marks may change between plays) the
// sim draws the marks.
function scripted(page, { scoreBytes, pageKeys = keys, marks = false } = {}) {
  const done = [];
  const play = async function (steps) {
    const tag = `run${++serial}`;
    const all = [...done, ...steps];
    const lines = [];
    const outputs = [];
    for (const [what, arg] of all) {
      let output = null;
      if (['tick', 'press', 'down', 'up'].includes(what)) lines.push(`${what} ${arg ?? ''}`);
      else if (what === 'tap' || what === 'tap twice') lines.push('tap');
      else if (what === 'touch' || what === 'enter on') lines.push(`press ${arg[0]}`);
      else if (what === 'leave') lines.push('tap', `dump ${(output = path.join(work, `${tag}-${lines.length}.json`))}`);
      else if (what === 'shot') lines.push(`shot ${(output = path.join(work, `${tag}-${lines.length}-${arg}.png`))}`);
      else if (what === 'store' || what === 'sounds') lines.push(`dump ${(output = path.join(work, `${tag}-${lines.length}.json`))}`);
      outputs.push(output);
    }
    const args = [];
    if (scoreBytes) {
      const file = path.join(work, `${tag}.dat`);
      fs.writeFileSync(file, scoreBytes);
      args.push('--score-file', file);
    }
    if (play.marks) args.push('--marks');
    const run = spawnSync(sim, args, { input: lines.join('\n') + '\n', encoding: 'utf8' });
    expect(run.status === 0, `the sim failed: ${run.stderr}`);

    for (let i = done.length; i < all.length; ++i) {
      const [what, arg] = all[i];
      const output = outputs[i];
      switch (what) {
        case 'tick':
          await page.evaluate((n) => window.wobblixTest.tick(n), arg ?? 1);
          break;
        case 'press':
        case 'down':
        case 'up':
          await page.keyboard[what](pageKeys[arg]);
          break;
        case 'tap': {
          const box = await page.locator('#picture').boundingBox();
          await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
          break;
        }
        case 'touch': {
          const box = await page.locator(arg[1]).boundingBox();
          await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
          break;
        }
        case 'tap twice':
          await tapPicture(page);
          await tapPicture(page);
          break;
        case 'enter on':
          await page.locator(arg[1]).focus();
          await page.keyboard.press('Enter');
          break;
        case 'leave': {
          // Another page in the tab, then the site again to read what the
          // first left in storage; the new run writes nothing on its splash.
          await page.goto('about:blank');
          await page.goto(`${origin}/?test`);
          await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
          const dump = JSON.parse(fs.readFileSync(output, 'utf8'));
          expectEqual(await stored(page), dump.highScoreBlock, 'the stored best scores after leaving');
          break;
        }
        case 'shot': {
          const url = await page.evaluate(() => window.wobblixTest.picture());
          const mine = output.replace(/\.png$/, '-web.png');
          const diff = output.replace(/\.png$/, '-diff.png');
          fs.writeFileSync(mine, Buffer.from(url.split(',')[1], 'base64'));
          expectEqual(execFileSync('identify', ['-format', '%wx%h', mine], { encoding: 'utf8' }), '240x296', `the canvas of ${arg} at 1x`);
          const compare = spawnSync('compare', ['-metric', 'AE', mine, output, diff], { encoding: 'utf8' });
          expect(compare.status === 0, `${arg}: ${compare.stderr.trim()} pixels differ from the sim's shot (see ${diff})`);
          break;
        }
        case 'store': {
          const dump = JSON.parse(fs.readFileSync(output, 'utf8'));
          expectEqual(await page.evaluate(() => window.wobblixTest.screenState()), dump.screenState, `the screen at ${arg}`);
          expectEqual(await stored(page), dump.highScoreBlock, `the stored best scores at ${arg}`);
          break;
        }
        case 'sounds': {
          const dump = JSON.parse(fs.readFileSync(output, 'utf8'));
          const heard = await page.evaluate(() => window.wobblixTest.sounds());
          expectEqual(heard.map(([index, drop]) => [`SOUND0${index + 1}`, drop]), dump.sounds.map(([, name, drop]) => [name, drop]), 'the sounds asked for');
          break;
        }
        case 'page':
          await arg(page);
          break;
        default:
          throw new Error(`no such step: ${what}`);
      }
    }
    done.push(...steps);
  };
  play.marks = marks;
  return play;
}

// Through every picture screen and both menus into a classic game.
const toAGame = [
  ['tick', 1], ['shot', 'splash'],
  ['tick', 10], ['press', 'space'], ['tick', 1], ['shot', 'title'],
  ['tick', 10], ['press', 'space'], ['tick', 1], ['shot', 'best-scores'],
  ['tick', 10], ['press', 'space'], ['tick', 1], ['shot', 'game-type-menu'],
  ['tick', 10], ['down', 'left'], ['tick', 1], ['shot', 'theme-menu'],
  // The release is judged like a key-down: it picks the classic game.
  ['tick', 12], ['up', 'left'], ['tick', 40], ['shot', 'playing'], ['sounds'],
];

// Host keys work the page and never reach the game: the shots after them
// still match a sim that never saw them.
async function hostKeys(page) {
  const before = await page.evaluate(() => window.wobblixTest.picture());
  await page.keyboard.press('Escape');
  expectEqual(await shows(page), 'paused', 'the page after Esc');
  expectEqual(await label(page), 'Paused\nEsc to play on, Q to quit', 'the pause label');
  await expectAccessible(page, 'the paused game');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Space');
  await page.evaluate(() => window.wobblixTest.tick(20));
  await page.keyboard.press('m');
  expectEqual(await page.locator('#notice').innerText(), 'Sound off', 'the notice after M');
  expectEqual(await page.evaluate(() => window.wobblixTest.picture()), before, 'the picture while paused');
  await page.keyboard.press('p');
  expectEqual(await shows(page), 'playing', 'the page after P');
  await page.keyboard.press('m');
  await page.keyboard.press('-');
  expectEqual(await page.locator('#notice').innerText(), 'Volume 90%', 'the notice after -');
  await page.keyboard.press('=');
  expectEqual(await page.locator('#notice').innerText(), 'Volume 100%', 'the notice after =');
}

const inTheGame = [
  ['press', 'right'], ['tick', 30], ['shot', 'playing-moved'],
  ['page', hostKeys],
  ['press', 'a'], ['tick', 33], ['shot', 'playing-by-letter'],
];

// No one plays: the pieces pile up, the game ends, its score is saved on
// every FinalScores tick, and the cycle comes round to a new game by itself.
const toTheEndAndBack = [['tick', 2700], ['store', 'after a game'], ['tick', 900], ['store', 'in the next game']];

const tapOnAGame = [['tick', 1200], ['tap'], ['store', 'after the tap']];

// --- The checks ------------------------------------------------------------------

const desktop = await browser.newContext({ viewport: { width: 1024, height: 768 } });
const first = await open(desktop, 'first tab');
const playFirst = scripted(first);

await check('the page draws at 1x and scales the picture by whole factors', async () => {
  expectEqual(await shows(first), 'playing', 'the page');
  expectEqual(await first.evaluate(() => [picture.width, picture.height]), [240, 296], 'the canvas');
  expectEqual(await first.evaluate(() => getComputedStyle(picture).imageRendering), 'pixelated', 'the rendering');
  const size = () => first.evaluate(() => [picture.getBoundingClientRect().width, picture.getBoundingClientRect().height]);
  expectEqual(await size(), [480, 592], 'the picture in 1024 x 768');
  await first.setViewportSize({ width: 800, height: 1000 });
  await first.waitForFunction(() => picture.getBoundingClientRect().width !== 480);
  expectEqual(await size(), [720, 888], 'the picture in 800 x 1000');
  await first.setViewportSize({ width: 1024, height: 768 });
  expect(!(await first.locator('#buttons').isVisible()), 'the touch buttons show without a touch screen');
});

await check('on its own clock the page ticks and draws, and has no test hook without ?test', async () => {
  const live = closesAfter(await browser.newContext({ viewport: { width: 800, height: 700 } }));
  const page = watch(await live.newPage(), 'plain page');
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.body.dataset.shows === 'playing');
  expectEqual(await page.evaluate(() => typeof window.wobblixTest), 'undefined', 'the hook on a plain page');
  // Some pixel of the splash is not black once a tick has drawn it.
  await page.waitForFunction(() => {
    const canvas = document.getElementById('picture');
    const pixels = canvas.getContext('2d').getImageData(0, 0, 240, 296).data;
    return pixels.some((value, i) => i % 4 !== 3 && value !== 0);
  }, null, { timeout: 5000 });
  const ticking = watch(await live.newPage(), 'live clock page');
  await page.close();
  await ticking.goto(`${origin}/?test=live`);
  await ticking.waitForFunction(() => window.wobblixTest && window.wobblixTest.ownTicks() >= 5, null, { timeout: 5000 });
});

await check('the splash, title, best scores, both menus and a game match the sim, and keys steer', async () => {
  await playFirst([...toAGame, ...inTheGame]);
});

// The page fetches one module: the one with vector loops where the browser
// validates a vector instruction, else the plain one, which must draw the
// very pictures the sim draws too.
const modulesFetched = (page) => page.evaluate(() => performance.getEntriesByType('resource')
  .map((entry) => entry.name.replace(/.*\//, '')).filter((name) => /^wobblix.*\.(js|wasm)$/.test(name)).sort());

await check('a browser without WebAssembly\'s vector instructions gets the plain loops, and the same pictures', async () => {
  expectEqual(await modulesFetched(first), ['wobblix.js', 'wobblix.wasm'], 'what a browser with them fetched');
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  await context.addInitScript(() => { WebAssembly.validate = () => false; });
  const page = await open(context, 'tab without vectors');
  expectEqual(await modulesFetched(page), ['wobblix-plain.js', 'wobblix-plain.wasm'], 'what a browser without them fetched');
  await scripted(page)([...toAGame, ['press', 'right'], ['tick', 1200], ['shot', 'a-pile'], ['tick', 1300], ['shot', 'game-over']]);
});

await check('the sounds decode from the module\'s own tables', async () => {
  await first.waitForFunction(() => window.wobblixTest.decodedSounds() === 5, null, { timeout: 5000 });
});

await check('a game that ends leaves the sim\'s best scores in storage', async () => {
  await playFirst(toTheEndAndBack);
  expectEqual((await stored(first)).length, 398, 'the stored value\'s length');
});

let second;
await check('a second tab finds the game running in the first', async () => {
  second = await open(desktop, 'second tab');
  expectEqual(await shows(second), 'elsewhere', 'the second tab');
  expect((await label(second)).startsWith('Wobblix is already running in another tab'), `the label says ${await label(second)}`);
  await expectAccessible(second, 'the second tab');
});

await check('a tap in a game saves the score and ends the program', async () => {
  expectEqual(await first.evaluate(() => window.wobblixTest.screenState()), kPlaying, 'the screen before the tap');
  const before = await stored(first);
  await playFirst(tapOnAGame);
  expect((await stored(first)) !== before, 'the tap saved nothing new');
  expectEqual(await shows(first), 'ended', 'the page after the tap');
  expectEqual(await label(first), 'Wobblix has ended\nClick or press a key to play again', 'the label');
  await expectAccessible(first, 'the ended program');
});

await check('the second tab plays once the first has ended; the first then waits', async () => {
  await second.locator('#veil').click();
  await second.waitForFunction(() => window.wobblixTest.shows() === 'playing');
  await first.keyboard.press('Space');
  await first.waitForFunction(() => window.wobblixTest.shows() === 'elsewhere');
  const before = await stored(first);
  await second.close({ runBeforeUnload: true });
  expectEqual(await stored(first), before, 'the scores after closing a tab on the splash');
  await first.keyboard.press('Space');
  await first.waitForFunction(() => window.wobblixTest.shows() === 'playing');
});

// What the first tab left in storage, as the bytes of a file for the sim.
const hexBytes = (hex) => Buffer.from(hex, 'hex');

await check('leaving the page during a game saves it the way a tap does', async () => {
  const saved = await stored(first);
  await first.close();
  const page = closesAfter(await open(desktop, 'leaving tab'));
  // The best scores drawn come from storage, so the shot of them shows that
  // storage is read at start-up.
  await scripted(page, { scoreBytes: hexBytes(saved) })([...toAGame, ['tick', 1500], ['leave']]);
  expect((await stored(page)) !== saved, 'leaving saved nothing new');
  // The run's replay too, to its last line, though the page went at once.
  await waitUntil(page, () => window.wobblixTest.storedReplays().then((all) => all.some((r) => /\ncheck messages \d+\n$/.test(r.text))));
  const left = (await page.evaluate(() => window.wobblixTest.storedReplays())).find((r) => /\ncheck messages \d+\n$/.test(r.text));
  const proof = spawnSync(sim, [], { input: left.text, encoding: 'utf8' });
  expect(proof.status === 0, `the sim refused the replay of the run left: ${proof.stderr}`);
});

await check('the marks toggle: on, the canvas is the sim\'s --marks shot, and stays on; off, the plain one', async () => {
  const own = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  let page = await open(own, 'marks tab');
  const toggle = () => page.locator('#marks');
  expectEqual(await toggle().getAttribute('aria-pressed'), 'false', 'the toggle at first');
  expectEqual(await toggle().evaluate((b) => [b.offsetWidth >= 48, b.offsetHeight >= 48]), [true, true], 'a 48 x 48 target');
  await toggle().click();
  expectEqual(await toggle().getAttribute('aria-pressed'), 'true', 'the toggle after a click');
  const [ink, paper] = await toggle().evaluate((b) => [getComputedStyle(b).color, getComputedStyle(b).backgroundColor]);
  expect(ink !== paper, `the pressed toggle under the pointer is ${ink} on ${paper}`);
  // The choice outlasts the page.
  await page.close();
  page = await open(own, 'marks tab again');
  expectEqual(await toggle().getAttribute('aria-pressed'), 'true', 'the toggle on the next visit');
  const play = scripted(page, { marks: true });
  await play([...toAGame, ['tick', 400], ['shot', 'well-with-marks']]);
  await toggle().click();
  expectEqual(await toggle().getAttribute('aria-pressed'), 'false', 'the toggle after a second click');
  // NEXT is outside the well, which most ticks copy alone: 16 ticks bring a whole frame.
  play.marks = false;
  await play([['tick', 20], ['shot', 'well-without-marks']]);
  await page.close();
});

await check('a short stored value reads as a short file, 0xFF past its end', async () => {
  const page = closesAfter(watch(await desktop.newPage(), 'short value tab'));
  await page.goto(`${origin}/?test`);
  const block = (await stored(page)).slice(0, 200);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [kScoreKey, block]);
  await page.reload();
  await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
  await scripted(page, { scoreBytes: hexBytes(block) })([...toAGame, ...tapOnAGame]);
  // The trailer, bytes 176..198, is written back as it was read.
  expectEqual((await stored(page)).slice(352), 'ff'.repeat(23), 'the trailer');
});

await check('a save the browser refuses keeps the old value, and the game plays on', async () => {
  const page = closesAfter(watch(await desktop.newPage(), 'refusing tab'));
  await page.addInitScript((key) => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (name, value) {
      if (name === key) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, name, value);
    };
  }, kScoreKey);
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await page.goto(`${origin}/?test`);
  await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
  const old = await stored(page);
  await page.evaluate(() => window.wobblixTest.tick(6000));
  expectEqual(await stored(page), old, 'the stored value');
  expect((await page.evaluate(() => window.wobblixTest.saves())).failed > 0, 'no save was tried');
  expectEqual(await shows(page), 'playing', 'the page');
  expect(warnings.filter((w) => w.includes('not saved')).length === 1, `warnings: ${JSON.stringify(warnings)}`);
});

await check('on a phone: two buttons below the picture are the application buttons', async () => {
  const phone = closesAfter(await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }));
  const page = await open(phone, 'phone');
  const box = (selector) => page.locator(selector).boundingBox();
  const [picture, left, right] = [await box('#picture'), await box('#left'), await box('#right')];
  expect(await page.locator('#buttons').isVisible(), 'the buttons are hidden');
  expectEqual(Math.round(picture.width * 3) % 240, 0, 'device pixels per picture row, modulo 240');
  for (const [name, b] of [['left', left], ['right', right]]) {
    expect(b.y >= picture.y + picture.height && b.y + b.height <= 640 && b.x >= 0 && b.x + b.width <= 360, `the ${name} button is at ${JSON.stringify(b)}`);
    expect(b.height >= 60 && b.width >= 100, `the ${name} button is small: ${JSON.stringify(b)}`);
  }
  expect(left.x + left.width <= right.x, 'the left button is not left of the right one');
  const steps = toAGame.slice(0, toAGame.findIndex(([what]) => what === 'down'));
  // A touch on a button is its key going down and coming up.
  await scripted(page)([...steps, ['tick', 10], ['touch', ['app3', '#right']], ['tick', 1], ['shot', 'theme-menu-by-touch'],
    ['tick', 12], ['touch', ['app1', '#left']], ['tick', 40], ['shot', 'a-classic-game-by-touch']]);
  await page.locator('#toggle').click();
  expect(!(await page.locator('#buttons').isVisible()), 'the toggle left the buttons shown');
});

const phoneScreen = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const notice = (page) => page.evaluate(() => {
  const shown = document.getElementById('notice');
  return shown.classList.contains('shown') ? shown.innerText : '';
});

await check('on a touch screen a game ends only by a second tap: one tap alone ends nothing and resumes nothing', async () => {
  const phone = closesAfter(await browser.newContext(phoneScreen));
  const page = await open(phone, 'guarded phone');
  const single = async () => {
    await tapPicture(page);
    expectEqual(await notice(page), 'Tap again to end the game', 'the words after one tap');
  };
  // The sim never hears the single taps, and its pictures still match.
  await scripted(page)([...toAGame, ['page', single], ['tick', 30], ['shot', 'after-a-single-tap'],
    ['page', async () => {
      // The second chance lasts two seconds; a tap after them asks again.
      await page.waitForFunction(() => !document.getElementById('notice').classList.contains('shown'), null, { timeout: 4000 });
      await single();
      await page.waitForTimeout(2100);
      await single();
      await page.waitForTimeout(2100);
      // Paused by its button, the game stays paused through one tap.
      await page.locator('#pause').tap();
      expectEqual(await shows(page), 'paused', 'the page after the pause button');
      expectEqual(await page.locator('#pause').getAttribute('aria-pressed'), 'true', 'the pause button while paused');
      await single();
      expectEqual(await shows(page), 'paused', 'the paused page after one tap');
      await page.waitForTimeout(2100);
      await page.locator('#pause').tap();
      expectEqual(await shows(page), 'playing', 'the page after the pause button again');
    }],
    ['tick', 20], ['shot', 'after-the-pause-button'], ['tap twice'], ['store', 'after two taps']]);
  expectEqual(await shows(page), 'ended', 'the page after two taps');
  expectEqual(await label(page), 'Wobblix has ended\nTap or press a key to play again', 'the words on a touch screen');
  const taps = (await page.evaluate(() => window.wobblixTest.replay())).split('\n').filter((line) => line === 'tap');
  expectEqual(taps.length, 1, 'the taps recorded');
  await expectAccessible(page, 'the ended program on a phone');
});

await check('the sound button mutes and says so over the picture, in the desktop\'s words', async () => {
  const phone = closesAfter(await browser.newContext(phoneScreen));
  const page = await open(phone, 'muting phone');
  await page.locator('#mute').tap();
  expectEqual(await notice(page), 'Sound off', 'the words after the sound button');
  expectEqual(await page.locator('#mute').getAttribute('aria-pressed'), 'true', 'the sound button when muted');
  await page.keyboard.press('=');
  expectEqual(await notice(page), 'Volume 100%', 'the words after =');
  expectEqual(await page.locator('#mute').getAttribute('aria-pressed'), 'false', 'the sound button after a step');
  const screen = await page.locator('#screen').boundingBox();
  const words = await page.locator('#notice').boundingBox();
  expect(words.y > screen.y && words.y + words.height < screen.y + screen.height, `the words are not on the picture: ${JSON.stringify([words, screen])}`);
});

await check('with no sound device the page says so once, and the volume words too', async () => {
  const context = closesAfter(await browser.newContext());
  await context.addInitScript(() => { delete window.AudioContext; });
  const page = await open(context, 'silent tab');
  expectEqual(await notice(page), 'No sound device \u2014 playing silently', 'the words at start');
  await page.keyboard.press('-');
  expectEqual(await notice(page), 'Volume 90%\n(no sound device)', 'the words after -');
});

await check('keys of one\'s own, from the browser\'s storage: they steer, the replay is the default keys\' very one, the pause words name them', async () => {
  const replayOf = async (who, map, pageKeys) => {
    const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
    // The replay says when the run began: the same moment for both.
    await context.clock.setFixedTime(new Date('2026-05-04T03:02:01Z'));
    const warnings = [];
    if (map !== null) await context.addInitScript(([key, text]) => localStorage.setItem(key, text), ['wobblix/keys', map]);
    const page = watch(await context.newPage(), who);
    page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
    await page.goto(`${origin}/?test`);
    await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
    await scripted(page, { pageKeys })([...toAGame, ['press', 'right'], ['tick', 30], ['shot', 'moved'],
      ['press', 'left'], ['press', 'left'], ['tick', 40], ['shot', 'moved-back'], ['page', async () => {
        await page.keyboard.press(pageKeys.pause);
        expectEqual(await label(page), `Paused\n${pageKeys.pauseWord} to play on, Q to quit`, `${who}: the pause words`);
        await page.keyboard.press(pageKeys.pause);
      }], ['tick', 20]]);
    await page.locator('#picture').click();
    return { text: await page.evaluate(() => window.wobblixTest.replay()), warnings };
  };
  const usual = await replayOf('default keys', null, { ...keys, pause: 'Escape', pauseWord: 'Esc' });
  const own = await replayOf('own keys', '[keys]\njump = Space\nleft = KeyJ\nright = KeyL\npause = KeyK\n',
    { ...keys, left: 'j', right: 'l', pause: 'k', pauseWord: 'K' });
  expectEqual(own.warnings.filter((w) => w.includes('line 2')).length, 1, `the bad line said: ${JSON.stringify(own.warnings)}`);
  expect(usual.text.includes('\ndown 0x27\nup 0x27\n'), 'the replay holds no steering');
  expect(own.text === usual.text, 'the replays differ');
});

await check('the list of keys changes a key by pressing it, refuses one key for two actions, and goes back to the usual keys', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'keys tab');
  const keyOf = (action) => page.locator('#keys-list tr', { hasText: action }).locator('td').nth(1).innerText();
  const change = async (action, key) => {
    await page.getByRole('button', { name: `Change the key for ${action.toLowerCase()}` }).click();
    await page.keyboard.press(key);
  };
  await page.locator('#keys-open').click();
  expectEqual(await shows(page), 'paused', 'the game while the keys are listed');
  expectEqual(await keyOf('Left'), 'Left', 'the usual key for left');
  await expectAccessible(page, 'the list of keys');
  await change('Left', 'j');
  expectEqual(await keyOf('Left'), 'J', 'the key for left after J');
  await change('Right', 'j');
  expect((await page.locator('#keys-said').innerText()).startsWith('Not changed: '), `what was said: ${await page.locator('#keys-said').innerText()}`);
  expectEqual(await keyOf('Right'), 'Right', 'the key for right after J again');
  await change('Pause and play on', 'k');
  expectEqual(await page.evaluate(() => localStorage.getItem('wobblix/keys')), 'left = KeyJ\npause = KeyK\n', 'the keys kept');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.wobblixTest.shows() === 'playing');
  await page.keyboard.press('k');
  expectEqual(await label(page), 'Paused\nK to play on, Q to quit', 'the pause words under the new keys');
  await page.keyboard.press('k');
  await page.locator('#keys-open').click();
  await page.locator('#keys-usual').click();
  expectEqual(await page.evaluate(() => localStorage.getItem('wobblix/keys')), null, 'the keys kept after the usual keys');
  expectEqual(await keyOf('Pause'), 'Esc', 'the key for pause after the usual keys');
});

// --- Reaching the page ------------------------------------------------------------

// What Tab visits from the top of the page, in order, each with the outline
// it shows while it has the focus.
async function tabOrder(page) {
  // A click on the page's empty top corner starts the way from there.
  await page.mouse.click(2, 2);
  const visited = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    const now = await page.evaluate(() => {
      const e = document.activeElement;
      if (!e || e === document.body) return null;
      const style = getComputedStyle(e);
      return { id: e.id, outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
    });
    if (!now || (visited.length && now.id === visited[0].id)) break;
    visited.push(now);
  }
  return visited;
}

await check('Tab visits the controls in the order they show, each with a visible focus; Enter works them', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'tabbing tab');
  const order = await tabOrder(page);
  expectEqual(order.map((e) => e.id), ['replays-open', 'keys-open', 'marks', 'toggle'], 'the order on a desktop');
  expect(order.every((e) => e.outline), `a focus without an outline: ${JSON.stringify(order)}`);
  // The toggle by keyboard shows the touch buttons, which come next after
  // the picture; Enter on one of them is its press and release.
  await page.locator('#toggle').focus();
  await page.keyboard.press('Enter');
  expect(await page.locator('#buttons').isVisible(), 'Enter on the toggle showed no buttons');
  expectEqual((await tabOrder(page)).map((e) => e.id), ['left', 'right', 'replays-open', 'keys-open', 'pause', 'mute', 'marks', 'toggle'], 'the order with the touch buttons');
  // Clicked, the toggle lets go of the focus: Space after it is the game's.
  await page.locator('#toggle').click();
  await page.locator('#toggle').click();
  await scripted(page)([...toAGame.slice(0, toAGame.findIndex(([what]) => what === 'down')), ['tick', 10],
    ['enter on', ['app3', '#right']], ['tick', 1], ['shot', 'theme-menu-by-enter-on-a-button']]);
});

await check('the picture\'s text alternative follows the screens', async () => {
  const context = closesAfter(await browser.newContext());
  const page = await open(context, 'describing tab');
  const said = () => page.evaluate(() => document.getElementById('picture').getAttribute('aria-label'));
  for (const [steps, words] of [
    [[['tick', 1]], 'Wobblix: the opening picture'],
    [[['tick', 10], ['press', 'space'], ['tick', 1]], 'Wobblix: the title, press any key'],
    [[['tick', 10], ['press', 'space'], ['tick', 1]], 'Wobblix: the best scores'],
    [[['tick', 10], ['press', 'space'], ['tick', 1]], 'Wobblix: which game today? Left, colour parade; right, surprise mix'],
    [[['tick', 10], ['press', 'left'], ['tick', 1]], 'Wobblix: which party? Left, classic; right, Christmas'],
    [[['tick', 13], ['press', 'left'], ['tick', 1]], 'Wobblix: a game in play'],
  ]) {
    for (const [what, arg] of steps) {
      if (what === 'tick') await page.evaluate((n) => window.wobblixTest.tick(n), arg);
      else await page.keyboard.press(keys[arg]);
    }
    expectEqual(await said(), words, `the text alternative on screen ${await page.evaluate(() => window.wobblixTest.screenState())}`);
  }
  await openWatch(context, 'described replay', '?test&replay=fixtures/none.wob', true)
    .then(async (watching) => expectEqual(await watching.evaluate(() => picture.getAttribute('aria-label')), 'Wobblix: a replay of a run', 'while watching'));
});

// The page as the browser hides it, in another tab or a minimised window.
const setSeen = (page, seen) => page.evaluate((state) => {
  Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, seen ? 'visible' : 'hidden');

await check('a page out of sight pauses, and stays paused when it is seen again', async () => {
  const context = closesAfter(await browser.newContext());
  const page = await open(context, 'hidden tab');
  await page.evaluate(() => window.wobblixTest.tick(5));
  await setSeen(page, false);
  expectEqual(await shows(page), 'paused', 'the page out of sight');
  await setSeen(page, true);
  expectEqual(await shows(page), 'paused', 'the page seen again');
  await page.keyboard.press('Escape');
  expectEqual(await shows(page), 'playing', 'the page after Esc');
  // Out of sight while paused or ended, nothing changes.
  await page.locator('#picture').click();
  await setSeen(page, false);
  expectEqual(await shows(page), 'ended', 'an ended page out of sight');
});

// --- Installing, and playing offline -------------------------------------------------

const workerScope = (page) => page.evaluate(() => navigator.serviceWorker.ready.then((registration) => registration.scope));
const cacheNames = (page) => page.evaluate(() => caches.keys());

// The icons the page and its manifest name, each fetched and measured.
async function iconsOf(page) {
  return page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    const named = [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')]
      .map((link) => ({ href: link.href, sizes: link.sizes.value || null }))
      .concat(manifest.icons.map((icon) => ({ href: new URL(icon.src, document.baseURI).href, sizes: icon.sizes })));
    return Promise.all(named.map(async ({ href, sizes }) => {
      const response = await fetch(href);
      const image = await createImageBitmap(await response.blob());
      return { href, sizes, type: response.headers.get('content-type'), size: `${image.width}x${image.height}` };
    }));
  });
}

// Chromium installs nothing from a private window, as every context but a
// persistent one is.
async function expectInstallable(url, where) {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const context = closesAfter(await chromium.launchPersistentContext(profile, { executablePath: process.env.WOBBLIX_CHROMIUM }));
  const page = watch(context.pages()[0] || await context.newPage(), where);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.shows !== 'loading');
  await workerScope(page);
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  expectEqual(manifest.errors, [], `${where}: the manifest's errors`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  expectEqual(installabilityErrors, [], `${where}: what keeps the page from installing`);
  for (const icon of await iconsOf(page)) {
    expectEqual(icon.type, 'image/png', `the type of ${icon.href}`);
    if (icon.sizes) expectEqual(icon.size, icon.sizes, `the size of ${icon.href}`);
  }
}

await check('the page installs as an app: a manifest, the game\'s icons and a worker', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'installing tab');
  expectEqual(await workerScope(page), `${origin}/`, 'the worker\'s scope');
  await expectInstallable(`${origin}/`, 'the installed page');
  expect((await page.evaluate(() => document.querySelector('meta[name="description"]').content)).length > 20, 'no description');
  const names = await cacheNames(page);
  expect(names.length === 1 && /^wobblix-site \/ [0-9a-f]{16}$/.test(names[0]), `the caches: ${JSON.stringify(names)}`);
  const kept = await page.evaluate((name) => caches.open(name).then((cache) => cache.keys())
    .then((requests) => requests.map((r) => r.url.replace(/.*\//, '')).filter((n) => /^wobblix.*\.(js|wasm)$/.test(n)).sort()), names[0]);
  expectEqual(kept, ['wobblix.js', 'wobblix.wasm'], 'the modules the worker keeps');
});

await check('after one visit the page reloads and plays with the network cut', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'offline tab');
  await workerScope(page);
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
  expect(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'no worker served the page');
  await scripted(page)(toAGame);
  // A replay's address is the page too, though the replay itself is not kept.
  await page.goto(`${origin}/?test&replay=fixtures/none.wob`);
  await page.waitForFunction(() => document.body.dataset.shows === 'refused');
  // The browser logs the replay's failed request itself.
  for (let at; (at = problems.findIndex((p) => p.startsWith('offline tab:') && p.includes('ERR_INTERNET_DISCONNECTED'))) >= 0;)
    problems.splice(at, 1);
});

await check('a new build replaces the cached files, and the best scores and replays stay', async () => {
  // The build's own step lists the later site for its worker.
  const later = path.join(work, 'later-site');
  fs.cpSync(site, later, { recursive: true });
  const page0 = fs.readFileSync(path.join(later, 'index.html'), 'utf8');
  fs.writeFileSync(path.join(later, 'index.html'), page0.replace('<title>', '<meta name="wobblix-build" content="later">\n<title>'));
  const source = fileURLToPath(new URL('../../platform/web/', import.meta.url));
  execFileSync('cmake', [`-DSITE=${later}`, `-DTEMPLATE=${path.join(source, 'service-worker.js')}`,
    `-DOUTPUT=${path.join(later, 'service-worker.js')}`, '-P', path.join(source, 'site_worker.cmake')]);
  const context = closesAfter(await browser.newContext());
  const page = await open(context, 'updating tab');
  await workerScope(page);
  const [before] = await cacheNames(page);
  await page.evaluate(() => window.wobblixTest.tick(40));
  await page.locator('#picture').click();
  await waitUntil(page, () => window.wobblixTest.storedReplays().then((all) => all.length === 1));
  await page.evaluate((key) => localStorage.setItem(key, 'ab'.repeat(199)), kScoreKey);
  const replays = await storedReplays(page);
  try {
    served = later;
    await page.reload();
    await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() !== 'loading');
    await waitUntil(page, (old) => caches.keys().then((names) => names.length === 1 && names[0] !== old), before);
    await page.reload();
    await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() !== 'loading');
    expectEqual(await page.evaluate(() => document.querySelector('meta[name="wobblix-build"]')?.content), 'later', 'the page after the update');
    expectEqual(await stored(page), 'ab'.repeat(199), 'the best scores');
    const now = await storedReplays(page);
    expect(replays.every((r) => now.some((n) => n.id === r.id && n.text === r.text)), 'a replay went with the old build');
  } finally {
    served = site;
  }
});

// --- Recording and watching ---------------------------------------------------------

// A replay cut just after its tick `at`, as a script for the sim: every line
// up to that tick, a run of ticks split where it passes it, no checks. After
// the last tick comes the rest of the replay.
function cutAt(text, at) {
  const out = [];
  let ticks = 0;
  const total = text.split('\n').map((line) => line.trim().split(/\s+/))
    .filter(([word]) => ['tick', 'nodc', 'busy'].includes(word)).reduce((sum, [, count]) => sum + Number(count || 1), 0);
  for (const line of text.split('\n')) {
    const [word, count] = line.trim().split(/\s+/);
    if (ticks >= at && at < total && ['tick', 'nodc', 'busy', 'msg', 'down', 'up', 'press', 'tap', 'close', 'destroy'].includes(word)) break;
    if (word === 'check') continue;
    if (['tick', 'nodc', 'busy'].includes(word)) {
      const n = Math.min(Number(count || 1), at - ticks);
      ticks += n;
      out.push(`${word} ${n}`);
      continue;
    }
    out.push(line);
  }
  return out.join('\n') + '\n';
}

// The canvas against the sim's shot of the replay cut at the same tick.
async function expectShotAt(page, text, tick, tag) {
  const shot = path.join(work, `${tag}-${tick}.png`);
  const run = spawnSync(sim, [], { input: `${cutAt(text, tick)}shot ${shot}\n`, encoding: 'utf8' });
  expect(run.status === 0, `the sim failed on the replay cut at ${tick}: ${run.stderr}`);
  const mine = shot.replace(/\.png$/, '-web.png');
  const url = await page.evaluate(() => document.getElementById('picture').toDataURL('image/png'));
  fs.writeFileSync(mine, Buffer.from(url.split(',')[1], 'base64'));
  const compare = spawnSync('compare', ['-metric', 'AE', mine, shot, shot.replace(/\.png$/, '-diff.png')], { encoding: 'utf8' });
  expect(compare.status === 0, `tick ${tick}: ${compare.stderr.trim()} pixels differ from the sim's shot (see ${mine})`);
}

// No violation axe-core calls serious or critical, in any state of the page.
async function expectAccessible(frame, what) {
  await frame.addScriptTag({ content: axeSource });
  const found = await frame.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  const bad = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  expect(bad.length === 0, `${what}: axe-core finds ${JSON.stringify(bad)}`);
  // Every control shown is at least a finger's size, 48 x 48 CSS px; a link
  // inside a sentence is read, not aimed at.
  const small = await frame.evaluate(() => [...document.querySelectorAll('button, a[href], input, select, [tabindex]')]
    .filter((e) => e.checkVisibility() && !e.closest('#post-result'))
    .map((e) => ({ what: e.id || e.textContent.trim() || e.getAttribute('aria-label'), box: e.getBoundingClientRect() }))
    .filter(({ box }) => box.width < 48 || box.height < 48)
    .map(({ what, box }) => `${what} ${box.width}x${box.height}`));
  expect(small.length === 0, `${what}: controls smaller than 48 x 48: ${small.join(', ')}`);
}

let recorded = '';
let recordedBest = '';
await check('a game played by keys is recorded as the desktop records it, kept in storage, and the sim agrees', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'recording tab');
  await scripted(page)([...toAGame, ['press', 'right'], ['tick', 20], ['press', 'left'], ['tick', 2700]]);
  expect(await page.locator('#offer').isVisible(), 'no offer after a new best score');
  const title = await page.locator('#offer-title').innerText();
  recordedBest = /(\d{5})$/.exec(title)[1];
  expect(!(await page.locator('#post').isVisible()), 'a page not served by a board offers to post');
  expectEqual(await page.locator('#download').innerText(), 'Download this game (.wob)', 'the offer off a board');
  await page.locator('#picture').click();
  expectEqual(await shows(page), 'ended', 'the page after the tap');
  recorded = await page.evaluate(() => window.wobblixTest.replay());
  await waitUntil(page, (text) => window.wobblixTest.storedReplays().then((all) => all.some((r) => r.text === text)), recorded);
  const lines = recorded.split('\n');
  expectEqual(lines[0], '# Wobblix replay, format 1', 'the first line');
  expectEqual(lines[3], `# new best score: ${recordedBest}`, 'the best-score field');
  expect(/^check messages \d+$/.test(lines[lines.length - 2]), `the last line is ${lines[lines.length - 2]}`);
  // The recording's own checks: the best scores, ticks and messages the page had.
  const run = spawnSync(sim, [], { input: `${recorded}dump -\n`, encoding: 'utf8' });
  expect(run.status === 0, `the sim refused the recording: ${run.stderr}`);
  expectEqual(JSON.parse(run.stdout).highScoreBlock, await stored(page), 'the sim\'s best scores and the page\'s');
  const download = await page.evaluate(async () => (await fetch(document.getElementById('download').href)).text());
  expect(recorded.startsWith(download), 'the download is not the recording up to the new best');
  // What the board would make of it: the game the page scored.
  const file = path.join(fixtures, 'recorded.wob');
  fs.writeFileSync(file, recorded);
  const verdict = spawnSync(sim, ['--replay', file], { encoding: 'utf8' });
  expect(verdict.status === 0, `wobblix-sim --replay refused the recording: ${verdict.stderr}`);
  expectEqual(verdict.stdout.replace(/level \d+, ended at tick \d+/, ''), `game type 1, classic well: score ${Number(recordedBest)}, \n`, 'the verdict');
});

await check('the page keeps the last runs and every run with a new best', async () => {
  const context = closesAfter(await browser.newContext());
  const page = await open(context, 'keeping tab');
  const kept = await page.evaluate(() => _wobblixReplaysKept());
  // Older runs put in by hand: one with a new best among many without.
  await page.evaluate(async (count) => {
    const db = await new Promise((resolve) => { const r = indexedDB.open('wobblix', 1); r.onsuccess = () => resolve(r.result); });
    const store = db.transaction('replays', 'readwrite').objectStore('replays');
    for (let i = 0; i < count; ++i)
      store.put({ id: `2000-01-01T00:00:${String(i).padStart(2, '0')}.000Z-0000`, startedAt: '', best: i === 3 ? '00420' : '-----', text: `# run ${i}\n` });
    await new Promise((resolve) => { store.transaction.oncomplete = resolve; });
  }, kept + 5);
  for (let run = 0; run < 2; ++run) {
    await page.evaluate(() => window.wobblixTest.tick(40));
    await page.locator('#picture').click();
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.wobblixTest.shows() === 'playing');
  }
  await waitUntil(page, (n) => window.wobblixTest.storedReplays().then((all) => all.length === n + 1), kept);
  const ids = (await storedReplays(page)).map((r) => r.id).sort();
  expect(ids.includes('2000-01-01T00:00:03.000Z-0000'), 'the run with a new best went');
  expectEqual(ids.filter((id) => id.startsWith('2000')).length, kept - 3 + 1, 'the old runs kept');
});

await check('the list of kept runs pauses the game, and watches or downloads each', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'list tab');
  await page.evaluate(() => window.wobblixTest.tick(30));
  await page.locator('#picture').click();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.wobblixTest.shows() === 'playing');
  await page.evaluate(() => window.wobblixTest.tick(12));
  await waitUntil(page, () => window.wobblixTest.storedReplays().then((all) => all.length === 2));
  await page.locator('#replays-open').click();
  await page.locator('#replays-list tr').first().waitFor();
  expectEqual(await shows(page), 'paused', 'the game while the list is open');
  expectEqual(await page.locator('#replays-list tr').count(), 2, 'the runs listed');
  await expectAccessible(page, 'the list of runs');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('replays').open);
  await page.waitForFunction(() => window.wobblixTest.shows() === 'playing', null, { timeout: 2000 });
  await page.locator('#replays-open').click();
  // The newest first: the run going on, then the one that ended with the tap.
  const [older] = (await storedReplays(page)).sort((a, b) => (a.id < b.id ? -1 : 1));
  const file = await page.locator('#replays-list tr').nth(1).locator('a').getAttribute('download');
  expect(/^wobblix-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.wob$/.test(file), `the file's name: ${file}`);
  await page.locator('#replays-list tr').nth(1).getByRole('button').click();
  await page.waitForFunction(() => document.body.dataset.shows === 'watching');
  expectEqual(await page.evaluate(() => window.wobblixWatch.total()), 30, 'the ticks of the run watched');
  await page.evaluate(() => window.wobblixWatch.seek(30));
  await expectShotAt(page, older.text, 30, 'listed');
});

await check('a replay the browser cannot store costs one quiet line, and the game plays on', async () => {
  const context = closesAfter(await browser.newContext());
  const page = watch(await context.newPage(), 'no storage tab');
  await page.addInitScript(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  await page.goto(`${origin}/?test`);
  await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
  await page.evaluate(() => window.wobblixTest.tick(3000));
  await page.locator('#picture').click();
  await page.waitForFunction(() => window.wobblixTest.replaySaves().failed >= 2);
  expectEqual(warnings.filter((w) => w.includes('replay')).length, 1, 'the lines about the replay');
  expect(recorded !== '', 'no recording to go on with');
});

// A real board, serving this site at /play/: what the page posts must
// become an entry whose game is the one the sim finds in the replay.
async function startBoard() {
  const child = spawn(boardProgram, ['serve', '--listen', '127.0.0.1:0', '--db', `sqlite:${path.join(work, 'board.sqlite')}`,
    '--posts-per-minute', '0', '--site', site], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the board did not start: ${log}`)), 10000);
    child.stderr.on('data', (part) => {
      log += part;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (found) {
        clearTimeout(timer);
        resolve(Number(found[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`the board ended with ${code}: ${log}`)));
  });
  return { origin: `http://127.0.0.1:${port}`, close: async () => { child.kill('SIGTERM'); } };
}

if (boardProgram) {
  await check('a game played by keys and posted to a real board is on it with the sim\'s score, and its watch page plays it', async () => {
    const board = closesAfter(await startBoard());
    const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
    const page = watch(await context.newPage(), 'board\'s game tab');
    await page.goto(`${board.origin}/play/?test`);
    await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
    await scripted(page)([...toAGame, ['press', 'right'], ['tick', 25], ['press', 'left'], ['tick', 2700]]);
    await page.locator('#post').waitFor({ state: 'visible' });
    const offered = Number(/(\d{5})$/.exec(await page.locator('#offer-title').innerText())[1]);
    await page.locator('#post-name').fill('Keys <i>& co');
    await page.locator('#post').click();
    await page.locator('#post-result a').waitFor();
    const link = await page.locator('#post-result a').getAttribute('href');
    const id = /^\/runs\/([A-Za-z0-9_-]+)$/.exec(link)[1];
    const answer = await (await fetch(`${board.origin}/api/runs/${id}`)).json();
    expectEqual(answer.name, 'Keys <i>& co', 'the name on the board');
    const posted = await (await fetch(`${board.origin}/runs/${id}.wob`)).text();
    expect((await page.evaluate(() => window.wobblixTest.replay())).startsWith(posted), 'the board holds another replay');
    const file = path.join(work, 'posted.wob');
    fs.writeFileSync(file, posted);
    const verdict = spawnSync(sim, ['--replay', file], { encoding: 'utf8' });
    expect(verdict.status === 0, `wobblix-sim --replay refused what was posted: ${verdict.stderr}`);
    const [, score, level, endTick] = /^game type 1, classic well: score (\d+), level (\d+), ended at tick (\d+)\n$/.exec(verdict.stdout);
    expectEqual(answer.games.map((g) => [g.type, g.well, g.score, g.level, g.endTick]), [[1, 'classic', Number(score), Number(level), Number(endTick)]], 'the board\'s game');
    expectEqual(Number(score), offered, 'the score the page offered to post');
    expectEqual(await page.locator('#post-result').innerText(), `Posted: game 1, classic well, ${score.padStart(5, '0')} \u2014 1st of 1. Watch it on the board`, 'the answer');

    // The board's watch page frames the player, which plays what was posted.
    await page.locator('#post-result a').click();
    await page.waitForURL(`${board.origin}/runs/${id}`);
    const frame = page.frames().find((f) => f.url().includes('/play/'));
    expect(frame, 'the watch page has no player');
    await frame.waitForFunction(() => window.wobblixWatch && window.wobblixWatch.loaded());
    await frame.evaluate(() => window.wobblixWatch.pause());
    for (const tick of [400, Number(endTick), 120])
      await expectShotAt(frame, posted, await frame.evaluate((n) => window.wobblixWatch.seek(n), tick), 'board');
  });
}

if (boardProgram) {
  await check('a board serves the manifest and the worker as they need, and its game installs and plays offline', async () => {
    const board = closesAfter(await startBoard());
    for (const [file, type] of [['manifest.webmanifest', 'application/manifest+json'], ['service-worker.js', 'text/javascript'], ['icons/icon-256.png', 'image/png']]) {
      const response = await fetch(`${board.origin}/play/${file}`);
      expect(response.ok && response.headers.get('content-type').startsWith(type), `/play/${file}: ${response.status} ${response.headers.get('content-type')}`);
    }
    const context = closesAfter(await browser.newContext());
    const page = watch(await context.newPage(), 'board\'s offline tab');
    await page.goto(`${board.origin}/play/?test`);
    expectEqual(await workerScope(page), `${board.origin}/play/`, 'the worker\'s scope');
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
    await context.setOffline(false);
    await expectInstallable(`${board.origin}/play/`, 'the board\'s game');
  });
}

// quiet: the page is meant to fail a request, which the browser logs as an error.
await check('on a board, a new best offers to post the game; nothing goes before the click; the answer links to the run', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'board tab', 'play/?test');
  await scripted(page)([...toAGame, ['tick', 2700]]);
  await page.locator('#post').waitFor({ state: 'visible' });
  expectEqual(await page.locator('#post').innerText(), 'Post this game to the board', 'the button');
  expect(!(await page.locator('#download').isVisible()), 'a board\'s page offers the download');
  expectEqual(posts.received.length, 0, 'posts before the click');
  const score = /(\d{5})$/.exec(await page.locator('#offer-title').innerText())[1];
  // Tab reaches the offer from the game.
  await page.keyboard.press('Tab');
  expectEqual(await page.evaluate(() => document.activeElement.id), 'post-name', 'the focus after Tab');
  await page.keyboard.type('Ana <b>&');
  posts.answer = [201, { id: 'R1_x', games: [{ type: 1, well: 'classic', score: Number(score), level: 2, endTick: 2790, rank: 4, of: 57 }], deleteToken: 'secret' }];
  await page.locator('#post').click();
  await page.locator('#post-result a').waitFor();
  expectEqual(posts.received.length, 1, 'posts after the click');
  const [sent] = posts.received;
  expectEqual(sent.name, 'Ana <b>&', 'the name posted');
  expect(sent.type.startsWith('text/plain'), `the type posted: ${sent.type}`);
  const text = await page.evaluate(() => window.wobblixTest.replay());
  expect(text.startsWith(sent.body) && sent.body.includes(`# new best score: ${score}`), 'the body is not the recording');
  expectEqual(await page.locator('#post-result').innerText(), `Posted: game 1, classic well, ${score} \u2014 4th of 57. Watch it on the board`, 'the answer');
  expectEqual(await page.locator('#post-result a').getAttribute('href'), '/runs/R1_x', 'the link');

  // The name is remembered; a refusal is said in the board's words, and the
  // player may try again.
  await page.evaluate(() => Module.replays.offerFor('01234'));
  await page.locator('#post').waitFor({ state: 'visible' });
  expect(!(await page.locator('#post-form').isVisible()), 'the name is asked again');
  for (const [answer, words] of [
    [[422, { error: 'line 9: check failed' }], 'The board refused the game: line 9: check failed'],
    [[429, { error: 'too many posts; try again in a minute' }], 'The board refused the game: too many posts; try again in a minute'],
    [[201, { id: 'R2', games: [] }], 'Posted. Watch it on the board'],
  ]) {
    posts.answer = answer;
    await page.locator('#post').click();
    await page.waitForFunction((before) => document.getElementById('post-result').innerText !== before && !document.getElementById('post-result').innerText.startsWith('Posting'), 'Posting\u2026');
    expectEqual(await page.locator('#post-result').innerText(), words, `the answer to ${answer[0]}`);
    expectEqual(posts.received[posts.received.length - 1].name, 'Ana <b>&', 'the remembered name');
  }
  expectEqual(posts.received.length, 4, 'posts');
  // The browser logs each refused request itself; those two were asked for.
  for (const status of [422, 429]) {
    const at = problems.findIndex((p) => p.startsWith('board tab:') && p.includes(`status of ${status}`));
    if (at >= 0) problems.splice(at, 1);
  }
});

async function openWatch(context, who, query, quiet = false) {
  const page = await context.newPage();
  if (!quiet) watch(page, who);
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => document.body.dataset.shows === 'watching' || document.body.dataset.shows === 'refused');
  return page;
}

await check('?replay= plays the replay in the canvas as the sim shows it, after seeks either way', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await openWatch(context, 'watching tab', '?test&replay=fixtures/recorded.wob');
  expectEqual(await shows(page), 'watching', 'the page');
  const [verdict] = spawnSync(sim, ['--replay', path.join(fixtures, 'recorded.wob')], { encoding: 'utf8' }).stdout.split('\n');
  const [, score, level] = /score (\d+), level (\d+)/.exec(verdict);
  await page.waitForFunction(() => document.getElementById('run').innerText.includes('score'));
  expectEqual(await page.locator('#run').innerText(), `recorded.wob \u2014 game 1, classic well: score ${score.padStart(5, '0')}, level ${level}`, 'what is said of the run');
  const total = await page.evaluate(() => window.wobblixWatch.total());
  const lastTick = Number(/check ticks (\d+)/.exec(recorded)[1]);
  expectEqual(total, lastTick, 'the replay\'s length in ticks');
  await expectShotAt(page, recorded, 0, 'watch');
  for (const tick of [35, 120, 1500, 70, 2790, 1, total]) {
    expectEqual(await page.evaluate((n) => window.wobblixWatch.seek(n), tick), tick, `the tick after seeking to ${tick}`);
    await expectShotAt(page, recorded, tick, 'watch');
  }
  expectEqual(await page.locator('#position').inputValue(), String(total), 'the slider at the end');
  const seconds = Math.floor((total * 40) / 1000);
  const end = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  expectEqual(await page.locator('#time').innerText(), `${end} / ${end}`, 'the time shown at the end');
  expectEqual(await stored(page), null, 'the best scores the watched game left');
});

await check('the slider, speed and play work by keyboard, and playing follows the page\'s clock', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await openWatch(context, 'live watching tab', '?test=live&replay=fixtures/recorded.wob');
  await page.waitForFunction(() => window.wobblixWatch.playing());
  expectEqual(await page.locator('#play-pause').innerText(), 'Pause', 'the button while playing');
  await page.locator('#speeds button', { hasText: '16' }).click();
  const from = await page.evaluate(() => window.wobblixWatch.ticks());
  await page.waitForTimeout(1000);
  const went = (await page.evaluate(() => window.wobblixWatch.ticks())) - from;
  expect(went > 250 && went < 500, `at 16 times the pace 1 s went ${went} ticks`);
  await page.locator('#play-pause').focus();
  await page.keyboard.press('Enter');
  expect(!(await page.evaluate(() => window.wobblixWatch.playing())), 'Enter on the button did not pause');
  await page.locator('#position').focus();
  const before = Number(await page.locator('#position').inputValue());
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction((n) => window.wobblixWatch.ticks() === n + 1, before);
  await page.keyboard.press('End');
  await page.waitForFunction(() => window.wobblixWatch.over());
  await expectShotAt(page, recorded, await page.evaluate(() => window.wobblixWatch.total()), 'keys');
});

// The disposal of each of a GIF's frames, read from its blocks.
function gifDisposals(bytes) {
  const tableSize = (flags) => (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  const disposals = [];
  let at = 13 + tableSize(bytes[10]);
  const skipBlocks = () => {
    while (bytes[at] !== 0) at += bytes[at] + 1;
    ++at;
  };
  while (bytes[at] !== 0x3b) {
    if (bytes[at] === 0x21) {
      if (bytes[at + 1] === 0xf9) disposals.push((bytes[at + 3] >> 2) & 7);
      at += 2;
    } else {
      at += 10 + tableSize(bytes[at + 9]) + 1;
    }
    skipBlocks();
  }
  return disposals;
}

// The browser lays a GIF's frames over one another by its own rules, those
// of frames that give way to the picture before them included: each frame,
// for each tick it lasts, must be the sim's shot of that tick at twice the
// size.
await check('the sim\'s GIF of a game plays in the browser as the sim\'s shots show it, tick by tick', async () => {
  const toTheGame = 'tick 11\ndown space\nup space\n'.repeat(3) + 'tick 11\ndown left\nup left\ntick 13\ndown right\nup right\n';
  const [from, to] = [1200, 1240];
  fs.writeFileSync(path.join(fixtures, 'game.sim'), `${toTheGame}tick 1300\n`);
  const gif = path.join(fixtures, 'game.gif');
  const made = spawnSync(sim, ['--gif', gif, '--from', String(from), '--to', String(to), path.join(fixtures, 'game.sim')], { encoding: 'utf8' });
  expect(made.status === 0, `the sim failed on the GIF: ${made.stderr}`);
  expect(gifDisposals(fs.readFileSync(gif)).includes(3), 'no frame of the GIF gives way');
  let shots = `${toTheGame}tick ${from - 1 - 57}\n`;
  for (let tick = from; tick <= to; ++tick) shots += `tick 1\nshot ${path.join(fixtures, `gif-${tick}.png`)}\n`;
  const shot = spawnSync(sim, [], { input: shots, encoding: 'utf8' });
  expect(shot.status === 0, `the sim failed on the shots: ${shot.stderr}`);

  const context = closesAfter(await browser.newContext());
  const page = await context.newPage();
  await page.goto(`${origin}/fixtures/game.gif`);
  const seen = await page.evaluate(async (from) => {
    const decoder = new ImageDecoder({ data: await (await fetch('/fixtures/game.gif')).arrayBuffer(), type: 'image/gif' });
    await decoder.tracks.ready;
    const frame = new OffscreenCanvas(480, 592).getContext('2d', { willReadFrequently: true });
    const small = new OffscreenCanvas(240, 296).getContext('2d', { willReadFrequently: true });
    const differing = [];
    let tick = from;
    for (let i = 0; i < decoder.tracks.selectedTrack.frameCount; ++i) {
      const { image } = await decoder.decode({ frameIndex: i });
      frame.clearRect(0, 0, 480, 592);
      frame.drawImage(image, 0, 0);
      const got = frame.getImageData(0, 0, 480, 592).data;
      const ticks = Math.round(image.duration / 40000);
      image.close();
      for (let n = 0; n < ticks; ++n, ++tick) {
        small.drawImage(await createImageBitmap(await (await fetch(`/fixtures/gif-${tick}.png`)).blob()), 0, 0);
        const want = small.getImageData(0, 0, 240, 296).data;
        let count = 0;
        for (let y = 0; y < 592; ++y) {
          for (let x = 0; x < 480; ++x) {
            const a = (y * 480 + x) * 4;
            const b = ((y >> 1) * 240 + (x >> 1)) * 4;
            if (got[a] !== want[b] || got[a + 1] !== want[b + 1] || got[a + 2] !== want[b + 2]) ++count;
          }
        }
        if (count) differing.push(`${tick}: ${count}`);
      }
    }
    return { last: tick - 1, differing };
  }, from);
  expectEqual(seen.last, to, 'the last tick the frames last to');
  expect(seen.differing.length === 0, `pixels that differ from the shots, by tick: ${seen.differing.join(', ')}`);
});

await check('a dropped .wob file plays', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 800, height: 700 } }));
  const page = await open(context, 'drop tab', '?test=live');
  const transfer = await page.evaluateHandle((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'dropped.wob', { type: 'application/octet-stream' }));
    return data;
  }, recorded);
  await page.dispatchEvent('#picture', 'dragover', { dataTransfer: transfer });
  await page.dispatchEvent('#picture', 'drop', { dataTransfer: transfer });
  await page.waitForFunction(() => document.body.dataset.shows === 'watching' && window.wobblixWatch.ticks() > 10);
  expect((await page.locator('#run').innerText()).includes('dropped.wob'), 'the file\'s name is not shown');
  await page.evaluate(() => window.wobblixWatch.pause());
  const at = await page.evaluate(() => window.wobblixWatch.ticks());
  await expectShotAt(page, recorded, at, 'drop');
});

await check('a replay from elsewhere, a missing one and one the sim would refuse are refused in words', async () => {
  const context = closesAfter(await browser.newContext());
  fs.writeFileSync(path.join(fixtures, 'bad.wob'), 'tick 5\nfly away\n');
  fs.writeFileSync(path.join(fixtures, 'dumps.wob'), `tick 5\ndump ${path.join(work, 'overwritten')}\n`);
  fs.writeFileSync(path.join(fixtures, 'sets.wob'), 'tick 5\nset score 99999\ncheck scoreLine "x"\n');
  for (const [query, words] of [
    ['?replay=https://example.com/a.wob', 'Only replays from this site can be watched here.'],
    ['?replay=fixtures/nothing-here.wob', 'The replay could not be loaded: there is no such replay.'],
    ['?replay=fixtures/bad.wob', 'This replay cannot be watched: line 2: unknown command \'fly\''],
    ['?replay=fixtures/dumps.wob', 'This replay cannot be watched: line 2: \'dump\' is not a line the recorder writes, and a replay holds no other'],
    ['?replay=fixtures/sets.wob', 'This replay cannot be watched: line 2: \'set score\' is not a line the recorder writes, and a replay holds no other'],
  ]) {
    const page = closesAfter(await openWatch(context, `refused ${query}`, `?test&${query.slice(1)}`, query.includes('nothing')));
    expectEqual(await shows(page), 'refused', `the page for ${query}`);
    expectEqual(await label(page), words, `the words for ${query}`);
  }
  expect(!fs.existsSync(path.join(work, 'overwritten')), 'a replay wrote a file');
  // A replay whose own proof fails plays, and says so at its end.
  fs.writeFileSync(path.join(fixtures, 'unproven.wob'), 'tick 5\ncheck ticks 7\n');
  const page = closesAfter(await openWatch(context, 'unproven', '?test&replay=fixtures/unproven.wob'));
  await page.evaluate(() => window.wobblixWatch.seek(5));
  await page.waitForFunction(() => window.wobblixWatch.judged());
  expectEqual(await page.locator('#run').innerText(), 'unproven.wob \u2014 its proof does not hold: line 2: check failed: ticks is 5, expected 7', 'the end of an unproven replay');
});

await check('axe-core finds nothing serious: playing, the offer, watching, watching in a frame, a refusal, on a phone', async () => {
  const context = closesAfter(await browser.newContext({ viewport: { width: 1024, height: 768 } }));
  const page = await open(context, 'axe tab', 'play/?test');
  expectEqual(await page.evaluate(() => [document.documentElement.lang, document.title]), ['en', 'Wobblix V3.1'], 'the language and title');
  await expectAccessible(page, 'the game');
  await page.evaluate(() => Module.replays.offerFor('01234'));
  await page.locator('#post').waitFor({ state: 'visible' });
  await expectAccessible(page, 'the offer to post');
  const watching = await openWatch(context, 'axe watching tab', '?test&replay=fixtures/recorded.wob');
  await expectAccessible(watching, 'watching');
  const refused = await openWatch(context, 'axe refused tab', '?test&replay=fixtures/bad.wob');
  await expectAccessible(refused, 'a refused replay');
  // A board's watch page frames the player: the picture and the controls only.
  fs.writeFileSync(path.join(fixtures, 'frame.html'), '<!doctype html><html lang="en"><head><meta charset="utf-8"><link rel="icon" href="data:,"><title>A run</title></head>' +
    '<body><main><h1>A run</h1><iframe src="/play/?test&replay=/fixtures/recorded.wob" width="600" height="560" title="The run, played again"></iframe></main></body></html>');
  const framing = watch(await context.newPage(), 'framing tab');
  await framing.goto(`${origin}/fixtures/frame.html`);
  const frame = framing.frames().find((f) => f !== framing.mainFrame());
  await frame.waitForFunction(() => document.body.dataset.shows === 'watching');
  expectEqual(await frame.evaluate(() => ['run', 'watch-links', 'toggle', 'watchbar'].map((id) => getComputedStyle(document.getElementById(id)).display !== 'none')),
    [false, false, false, true], 'what shows in the frame: the name, the links, the touch toggle, the controls');
  const box = await frame.locator('#watchbar').boundingBox();
  const picture = await frame.locator('#picture').boundingBox();
  const outer = await framing.locator('iframe').boundingBox();
  expect(box.y >= picture.y + picture.height && box.y + box.height <= outer.y + outer.height, `the controls are outside the frame: ${JSON.stringify([box, outer])}`);
  await expectAccessible(frame, 'watching in a frame');
  const phone = closesAfter(await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }));
  const small = await openWatch(phone, 'axe phone tab', '?test&replay=fixtures/recorded.wob');
  expect((await small.evaluate(() => document.documentElement.scrollWidth)) <= 360, 'the watch page is wider than a phone');
  await expectAccessible(small, 'watching on a phone');
});

await browser.close();
server.close();

const passed = results.filter(Boolean).length;
const failed = results.length - passed;
if (problems.length) console.log(`not ok - the pages had no console errors\n    ${problems.join('\n    ')}`);
console.log(`${passed + (problems.length ? 0 : 1)} passed, ${failed + (problems.length ? 1 : 0)} failed`);
process.exitCode = failed || problems.length ? 1 : 0;
