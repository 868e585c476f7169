// The figures of bench/web_host.sh. Not a test: it prints what it measures.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { pathToFileURL } from 'node:url';

const [site, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 10);
const { chromium } = await import(pathToFileURL(path.join(process.env.WOBBLIX_PLAYWRIGHT, 'index.mjs')));

console.log('the site:');
for (const name of ['index.html', 'wobblix.js', 'wobblix.wasm']) {
  const bytes = fs.readFileSync(path.join(site, name));
  console.log(`  ${name.padEnd(13)} ${String(bytes.length).padStart(8)} bytes, ${String(zlib.gzipSync(bytes, { level: 9 }).length).padStart(7)} gzipped`);
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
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
