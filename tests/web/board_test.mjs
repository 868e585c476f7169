// The board's pages as a visitor meets them, in headless Chromium: the
// boards in rank order with every name shown as text, one board a page at a
// time, the watch page and its links, no axe-core violation that is serious
// or critical, no console error, a layout that fits a phone, and what each
// page costs to load.
//
// Run by board.sh, which fills and serves the board; the environment names
// it, the runs it holds (runs.tsv, ids.txt), the browser and the tools.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { check, closesAfter, expect, expectEqual, results } from './checks.mjs';

const origin = process.env.WOBBLIX_BOARD_URL;
const hasGame = process.env.WOBBLIX_HAS_GAME !== '0';
const shots = process.env.WOBBLIX_SHOTS || '';
const axeSource = fs.readFileSync(process.env.WOBBLIX_AXE, 'utf8');
const { chromium } = await import(pathToFileURL(path.join(process.env.WOBBLIX_PLAYWRIGHT, 'index.mjs')));

const work = process.env.WOBBLIX_WORK;
const ids = fs.readFileSync(path.join(work, 'ids.txt'), 'utf8').trim().split('\n');
const runs = fs.readFileSync(path.join(work, 'runs.tsv'), 'utf8').trim().split('\n').map((line, i) => {
  const [name, mode, score, level, endTick, file] = line.split('\t');
  return { name, mode, score: Number(score), level: Number(level), endTick: Number(endTick), id: ids[i], file };
});

// Real posts, played again by the board: names with markup and quotes, the
// board's answer giving each its game.
const posted = ['<script>pwned=1</script>', 'Tom & "Jerry"', "Ada's run", 'x<b>y</b>', 'Bramble Knight', 'Léa', 'Kim', 'Ola'];
for (const [i, name] of posted.entries()) {
  const file = path.join(work, `run${i + 1}.wob`);
  const response = await fetch(`${origin}/api/runs?name=${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'content-type': 'text/plain' },
    body: fs.readFileSync(file),
  });
  const answer = await response.json();
  if (response.status !== 201) throw new Error(`posting ${name}: ${response.status} ${JSON.stringify(answer)}`);
  for (const game of answer.games)
    runs.push({ name, mode: `${game.type}-${game.well}`, score: game.score, level: game.level, endTick: game.endTick, id: answer.id, file });
}

// The board's order: score, highest first; the earlier post on a tie.
function board(mode) {
  return runs.filter((r) => r.mode === mode).sort((a, b) => b.score - a.score || runs.indexOf(a) - runs.indexOf(b));
}

const browser = await chromium.launch({ executablePath: process.env.WOBBLIX_CHROMIUM });
const problems = [];

// A page at a width, whose console errors and failed requests are collected;
// it closes when its check ends.
// A page visited for its refusal (`refused`) has its status logged by the
// browser as an error; that one line is expected.
async function visit(url, { width = 1280, height = 900, mobile = false, refused = false } = {}) {
  const context = await browser.newContext({
    viewport: { width, height },
    deviceScaleFactor: 1,
    isMobile: mobile,
    hasTouch: mobile,
  });
  closesAfter(context);
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() !== 'error') return;
    if (refused && message.text().startsWith('Failed to load resource: the server responded with a status of 4')) return;
    problems.push(`${url}: console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`${url}: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`${url}: ${request.url()} failed`));
  page.on('request', (request) => {
    if (!request.url().startsWith(origin) && !request.url().startsWith('data:'))
      problems.push(`${url}: a request to ${request.url()}`);
  });
  const response = await page.goto(origin + url, { waitUntil: 'load' });
  return { page, response };
}

async function axe(page, what) {
  await page.addScriptTag({ content: axeSource });
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  const bad = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  expect(bad.length === 0, `${what}: axe-core finds ${JSON.stringify(bad, null, 1)}`);
  return found;
}

const rowsOf = (page, section) =>
  page.evaluate((section) => {
    const rows = [...document.querySelectorAll(`${section} tbody tr`)];
    return rows.map((row) => [...row.children].map((cell) => cell.textContent));
  }, section);

// --- The front page ----------------------------------------------------------------

await check('the front page shows each board in rank order, every name as text', async () => {
  const { page, response } = await visit('/');
  expectEqual(response.status(), 200, 'status');
  expectEqual(await page.evaluate(() => document.documentElement.lang), 'en', 'lang');
  expect((await page.title()).length > 0, 'a title');
  for (const mode of ['1-classic', '1-christmas', '2-classic', '2-christmas']) {
    const expected = board(mode).slice(0, 20);
    const rows = await rowsOf(page, `section[aria-labelledby="board-${mode}"]`);
    if (expected.length === 0) {
      expectEqual(rows.length, 1, `${mode}: the one row that says it is empty`);
      continue;
    }
    expectEqual(
      rows.map((cells) => cells.slice(0, 4)),
      expected.map((r, i) => [String(i + 1), r.name, String(r.score), String(r.level)]),
      `${mode}: rank, name, score, level`,
    );
    const length = (ticks) => `${Math.floor(ticks / 25 / 60)}:${String(Math.floor(ticks / 25) % 60).padStart(2, '0')}`;
    expectEqual(rows.map((cells) => cells[4]), expected.map((r) => length(r.endTick)), `${mode}: lengths`);
    const links = await page.$$eval(`section[aria-labelledby="board-${mode}"] tbody a`, (as) => as.map((a) => a.getAttribute('href')));
    expectEqual(links, expected.map((r) => `/runs/${r.id}`), `${mode}: the links to watch`);
  }
  // The markup in a name stayed text: no element of it, nothing it ran.
  expectEqual(await page.evaluate(() => window.pwned), undefined, 'the name ran as a script');
  expectEqual(await page.locator('tbody script').count(), 0, 'script elements in the tables');
  expect(await page.getByText('<script>pwned=1</script>').count() > 0, 'the name shows as it was typed');
  expect((await page.textContent('main')).includes('verified'), 'the sentence on what the board is');
  await axe(page, '/');
});

// --- One board, a page at a time ------------------------------------------------------

await check('a whole board comes in pages of 50, with its way on and back', async () => {
  const all = board('2-classic');
  const first = await visit('/boards/2-classic');
  const rows = await rowsOf(first.page, 'main');
  expectEqual(rows.map((cells) => cells[1]), all.slice(0, 50).map((r) => r.name), 'page 1');
  await first.page.click('a[rel="next"]');
  await first.page.waitForURL(/page=2/);
  const second = await rowsOf(first.page, 'main');
  expectEqual(second.map((cells) => cells[0]), all.slice(50).map((_, i) => String(51 + i)), 'page 2 ranks');
  expectEqual(await first.page.locator('a[rel="next"]').count(), 0, 'a way on from the last page');
  await axe(first.page, '/boards/2-classic?page=2');

  for (const [url, status] of [
    ['/boards/2-classic?page=3', 404],
    ['/boards/1-classic?page=0', 400],
    ['/boards/1-classic?page=x', 400],
    ['/boards/3-classic', 404],
    ['/runs/nosuchrunatall00', 404],
    ['/no/such/page', 404],
  ]) {
    const { page, response } = await visit(url, { refused: true });
    expectEqual(response.status(), status, url);
    expect((await page.textContent('h1')).length > 0, `${url}: a page that says so`);
  }
  const missing = await visit('/no/such/page', { refused: true });
  await axe(missing.page, 'a page that is not there');
});

// --- The watch page ------------------------------------------------------------------------

await check('the watch page names the run, offers its replay and its place, and plays it', async () => {
  const run = board('1-classic').find((r) => r.name === 'Tom & "Jerry"');
  const place = board('1-classic').indexOf(run) + 1;
  const { page } = await visit(`/runs/${run.id}`);
  expectEqual(await page.textContent('h1'), run.name, 'the name');
  const og = await page.$eval('meta[property="og:title"]', (m) => m.content);
  expect(og.includes(String(run.score)) && og.includes('game 1, classic well'), `og:title names score and mode: ${og}`);
  const description = await page.$eval('meta[property="og:description"]', (m) => m.content);
  expect(description.includes(String(run.score)), `og:description: ${description}`);

  const download = await page.$eval('a[download]', (a) => a.getAttribute('href'));
  expectEqual(download, `/runs/${run.id}.wob`, 'the download');
  const replay = await page.request.get(origin + download);
  expectEqual(await replay.text(), fs.readFileSync(run.file, 'utf8'), 'the replay bytes, as posted');

  const frame = page.locator('iframe');
  expectEqual(await frame.getAttribute('src'), `/play/?replay=/runs/${run.id}.wob`, 'the player');
  expect((await frame.getAttribute('title')).includes(run.name), 'the player has a title');
  if (hasGame) {
    const game = page.frameLocator('iframe');
    await game.locator('canvas').waitFor({ state: 'visible', timeout: 20000 });
  }

  await axe(page, '/runs/RUN');
  await page.click('table.games a');
  await page.waitForURL(new RegExp(`/boards/1-classic\\?page=1#rank-${place}$`));
  expectEqual(await page.$eval('tr:target', (tr) => tr.children[1].textContent), run.name, 'the run at its place');
});

await check('the pages fit a 360 px phone without sideways scrolling', async () => {
  for (const url of ['/', '/boards/2-classic', `/runs/${board('2-classic')[1].id}`]) {
    const { page } = await visit(url, { width: 360, height: 740, mobile: true });
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    expect(wide <= 360, `${url} is ${wide} px wide`);
    await axe(page, `${url} on a phone`);
  }
});

// --- What each page costs --------------------------------------------------------------------

// Bytes over the wire, headers left out, of the page and all it loads, the
// game in the player too; and a second visit, whose answers are 304s.
async function weigh(url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  closesAfter(context);
  const page = await context.newPage();
  let bytes = 0;
  let count = 0;
  const sizes = [];
  page.on('requestfinished', (request) => sizes.push(request.sizes().then((s) => ((bytes += s.responseBodySize), ++count))));
  await page.goto(origin + url, { waitUntil: 'networkidle' });
  await Promise.all(sizes);
  const first = { bytes, count };
  bytes = 0;
  count = 0;
  sizes.length = 0;
  await page.reload({ waitUntil: 'networkidle' });
  await Promise.all(sizes);
  return { first, again: { bytes, count } };
}

await check('what each page costs to load', async () => {
  for (const url of ['/', '/boards/2-classic', `/runs/${board('1-classic')[0].id}`]) {
    const { first, again } = await weigh(url);
    console.log(`# ${url}: ${first.count} requests, ${first.bytes} bytes; again: ${again.bytes} bytes`);
    expect(again.bytes < first.bytes, `${url}: a second visit loads everything again`);
  }
});

if (shots) {
  await check('screenshots', async () => {
    fs.mkdirSync(shots, { recursive: true });
    const watched = board('1-classic')[0].id;
    for (const [name, url, width, height, mobile] of [
      ['board-desktop.png', '/', 1920, 1000, false],
      ['board-laptop.png', '/boards/2-classic', 1366, 768, false],
      ['board-phone.png', '/', 360, 740, true],
      ['watch-desktop.png', `/runs/${watched}`, 1280, 860, false],
      ['watch-phone.png', `/runs/${watched}`, 360, 740, true],
    ]) {
      const { page } = await visit(url, { width, height, mobile });
      // The player a third of the way in, the well well filled.
      if (hasGame && url.startsWith('/runs/')) {
        const slider = page.frameLocator('iframe').locator('#position');
        await slider.waitFor({ state: 'visible', timeout: 20000 });
        await page.waitForFunction(() => Number(document.querySelector('iframe').contentDocument.getElementById('position').max) > 0);
        await slider.evaluate((input) => {
          input.value = String(Math.floor(Number(input.max) * 0.35));
          input.dispatchEvent(new Event('input'));
        });
        await page.waitForTimeout(1500);
      }
      await page.screenshot({ path: path.join(shots, name) });
    }
  });
}

await browser.close();
for (const problem of problems) console.log(`not ok - ${problem}`);
const passed = results.filter(Boolean).length;
console.log(`# ${passed} of ${results.length} checks passed, ${problems.length} problems`);
process.exit(passed === results.length && problems.length === 0 ? 0 : 1);
