// The figures of bench/web_host.sh. Not a test: it prints what it measures.
// Watching is measured on an hour of play at 25 ticks a second, a key down
// and up every few ticks, as the recorder writes them.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { pathToFileURL } from 'node:url';

const [site, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 10);
const { chromium } = await import(pathToFileURL(path.join(process.env.WOBBLIX_PLAYWRIGHT, 'index.mjs')));

console.log('the site:');
for (const name of ['index.html', 'wobblix.js', 'wobblix.wasm', 'wobblix-plain.js', 'wobblix-plain.wasm']) {
  const bytes = fs.readFileSync(path.join(site, name));
  console.log(`  ${name.padEnd(18)} ${String(bytes.length).padStart(8)} bytes, ${String(zlib.gzipSync(bytes, { level: 9 }).length).padStart(7)} gzipped`);
}

function hourReplay() {
  const lines = ['# an hour of play', 'tick 11', 'down 0x20', 'up 0x20', 'tick 11', 'down 0x20', 'up 0x20', 'tick 11', 'down 0x20', 'up 0x20', 'tick 11', 'down 0x25', 'tick 13', 'up 0x25'];
  let ticks = 57;
  let seed = 12345;
  const next = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed >>> 16;
  };
  while (ticks < 90000) {
    const wait = 1 + (next() % 12);
    lines.push(`tick ${wait}`);
    ticks += wait;
    const key = next() % 2 ? '0x25' : '0x27';
    lines.push(`down ${key}`, `up ${key}`);
  }
  return { text: `${lines.join('\n')}\n`, ticks };
}
const hour = hourReplay();

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
  if (name === '/hour.wob') {
    response.writeHead(200, { 'content-type': 'text/plain' });
    response.end(hour.text);
    return;
  }
  fs.readFile(path.join(site, path.normalize(name)), (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(name)] || 'application/octet-stream' });
    response.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({ executablePath: process.env.WOBBLIX_CHROMIUM });

console.log('navigation to the first frame (ms), five loads, each in a fresh profile:');
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => performance.getEntriesByName('wobblix-first-frame').length > 0);
  const [frame, wasm] = await page.evaluate(() => [
    performance.getEntriesByName('wobblix-first-frame')[0].startTime,
    performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'))?.responseEnd ?? 0,
  ]);
  console.log(`  ${frame.toFixed(1)} (the wasm loaded at ${wasm.toFixed(1)}; the first tick comes 40 ms after start-up)`);
  await context.close();
}

console.log(`an hour's replay (${hour.ticks} ticks, ${hour.text.length} bytes):`);
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(`${origin}/?replay=hour.wob`);
  await page.waitForFunction(() => performance.getEntriesByName('wobblix-first-watched-frame').length > 0);
  const frame = await page.evaluate(() => performance.getEntriesByName('wobblix-first-watched-frame')[0].startTime);
  console.log(`  navigation to the first frame of the replay: ${frame.toFixed(1)} ms`);
  await context.close();
}
{
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(`${origin}/?test&replay=hour.wob`);
  await page.waitForFunction(() => window.wobblixWatch && window.wobblixWatch.loaded());
  for (const [what, to] of [['to the end', hour.ticks], ['back to the middle', hour.ticks / 2], ['on to the end', hour.ticks], ['back to the start', 0], ['to the end again', hour.ticks]]) {
    const [ms, shown] = await page.evaluate(async (tick) => {
      const start = performance.now();
      await window.wobblixWatch.seek(tick);
      return [performance.now() - start, window.wobblixWatch.ticks()];
    }, to);
    console.log(`  a seek ${what} (tick ${shown}), until the frame is shown: ${ms.toFixed(0)} ms`);
  }
  await context.close();
}

// A Playing tick, drawn and shown, on each module: the page loads the plain
// one where the browser says it has no vector instructions.
{
  const withoutVectors = () => { WebAssembly.validate = () => false; };
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const runs = { vector: [], plain: [] };
  for (let round = 0; round < 7; ++round) {
    for (const loops of ['vector', 'plain']) {
      const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
      if (loops === 'plain') await context.addInitScript(withoutVectors);
      const page = await context.newPage();
      await page.goto(`${origin}/?test`);
      await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
      // Through the picture screens and both menus into a classic game.
      for (const key of ['Space', 'Space', 'Space', 'ArrowLeft']) {
        await page.evaluate(() => window.wobblixTest.tick(12));
        await page.keyboard.press(key);
      }
      // No one plays: by now the pieces stand high in the middle of the well.
      await page.evaluate(() => window.wobblixTest.tick(1200));
      const [module, screen, perTick] = await page.evaluate(() => {
        const times = [];
        for (let batch = 0; batch < 10; ++batch) {
          const start = performance.now();
          window.wobblixTest.tick(100);
          times.push((performance.now() - start) * 10);
        }
        const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'));
        return [wasm.name.replace(/.*\//, ''), window.wobblixTest.screenState(), times];
      });
      if (screen !== 5 || module !== (loops === 'plain' ? 'wobblix-plain.wasm' : 'wobblix.wasm')) throw new Error(`${loops}: ${module} on screen ${screen}`);
      runs[loops].push(median(perTick));
      await context.close();
    }
  }
  console.log('a Playing tick, drawn and shown, in microseconds (the median of 10 batches of 100 ticks; min, median, max of 7 loads each):');
  for (const [loops, times] of Object.entries(runs)) {
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`  ${loops.padEnd(6)} ${sorted[0].toFixed(1)}, ${median(sorted).toFixed(1)}, ${sorted[sorted.length - 1].toFixed(1)}`);
  }
}

// A game on the page's own clock, steered now and then, with its sound on.
const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
const page = await context.newPage();
await page.goto(`${origin}/?test=live`);
await page.waitForFunction(() => window.wobblixTest && window.wobblixTest.shows() === 'playing');
for (const key of ['Space', 'Space', 'Space', 'ArrowLeft', 'ArrowLeft']) {
  await page.waitForTimeout(700);
  await page.keyboard.press(key);
}
await page.waitForFunction(() => window.wobblixTest.screenState() === 5);
const cdp = await browser.newBrowserCDPSession();
const tab = await context.newCDPSession(page);
await tab.send('Performance.enable');
const cpu = async () => {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const renderer = processInfo.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
  const all = processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
  const { metrics } = await tab.send('Performance.getMetrics');
  const task = metrics.find((m) => m.name === 'TaskDuration').value;
  return { renderer, all, task, ticks: await page.evaluate(() => window.wobblixTest.ownTicks()), at: performance.now() };
};
const before = await cpu();
for (let s = 0; s < seconds; ++s) {
  await page.waitForTimeout(1000);
  await page.keyboard.press(s % 2 ? 'ArrowLeft' : 'ArrowRight');
}
const after = await cpu();
const wall = (after.at - before.at) / 1000;
const share = (x) => `${((100 * x) / wall).toFixed(1)}%`;
console.log(`a game played for ${wall.toFixed(1)} s on the page's own clock:`);
console.log(`  ticks: ${after.ticks - before.ticks}, a mean period of ${((wall * 1000) / (after.ticks - before.ticks)).toFixed(2)} ms`);
console.log(`  the tab's main thread busy: ${share(after.task - before.task)}`);
console.log(`  CPU of the renderer processes: ${share(after.renderer - before.renderer)}, of the whole browser: ${share(after.all - before.all)}`);
console.log(`  (screen ${await page.evaluate(() => window.wobblixTest.screenState())} at the end)`);
await browser.close();
server.close();
