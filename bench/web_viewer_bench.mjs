// The web viewer's rows of `make bench`, in the table's own columns:
//
//   node bench/web_viewer_bench.mjs BUILD_DIR
//
// - the page's size: index.html with the demo board, duvoread.js (the
//   WebAssembly inside it) and duvoread.css, and the same gzipped;
// - the first frame: from navigation to the title on the canvas, beside the
//   load of a page of the same size, whose script does nothing, in
//   interleaved pairs;
// - key to repaint: from the key's event to the new screen put on the
//   canvas, median and 95th percentile over steps through the days.
// All from file://, in headless Chromium; the pages come from make web.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(path.resolve(path.dirname(new URL(import.meta.url).pathname), '../tests/web/package.json'));
const puppeteer = require('puppeteer-core');

const buildDir = path.resolve(process.argv[2] ?? 'build');
const pageDir = path.join(buildDir, 'web');
const files = ['index.html', 'duvoread.js', 'duvoread.css'].map((name) => path.join(pageDir, name));

const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const ms = (value) => (value < 10 ? `${value.toFixed(2)} ms` : `${value.toFixed(1)} ms`);
const row = (cells) => console.log(`| ${cells.join(' | ')} |`);
const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);

// ---- Size.
const raw = files.reduce((sum, file) => sum + fs.statSync(file).size, 0);
const gzipped = files.reduce((sum, file) => sum + zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length, 0);
row(['Web page: size of page, JS and wasm (demo embedded)', kb(raw), `gzip ${kb(gzipped)}`, '-', '-',
    '<= 150 KB', raw <= 150000 ? 'yes' : '**no**']);

// ---- The browser.
const chromium = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' })
    .stdout.trim();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'duvoread-web-bench-'));
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: path.join(work, 'p') });

// The anchor: the same bytes of page and script, a script that does nothing.
const blank = path.join(work, 'blank');
fs.mkdirSync(blank);
fs.copyFileSync(files[0], path.join(blank, 'index.html'));
fs.copyFileSync(files[2], path.join(blank, 'duvoread.css'));
fs.writeFileSync(path.join(blank, 'duvoread.js'), `/*${'x'.repeat(fs.statSync(files[1]).size - 4)}*/`);

// The viewer and the anchor one after the other, in 21 pairs, so that both
// see the same machine; the ratio is the median of the pairs'.
const pairs = 21;
// The title is on the canvas when the first screen was presented; the time
// of that is read back from an observer of the canvas that the page never has.
const viewerUrl = pathToFileURL(files[0]).href;
async function firstFrame() {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
        new MutationObserver((changes, observer) => {
            if (document.getElementById('screen')?.dataset.frames) {
                window.firstFrameAt = performance.now();
                observer.disconnect();
            }
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-frames'] });
    });
    await page.goto(viewerUrl);
    await page.waitForFunction(() => window.firstFrameAt !== undefined, { timeout: 10000 });
    const at = await page.evaluate(() => window.firstFrameAt);
    await page.close();
    return at;
}
async function anchorLoad() {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(blank, 'index.html')).href, { waitUntil: 'load' });
    const at = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    await page.close();
    return at;
}
const titleTimes = [];
const blankTimes = [];
const ratios = [];
for (let i = 0; i < pairs; ++i) {
    const first = i % 2 === 0;
    const anchorTime = first ? await anchorLoad() : null;
    const title = await firstFrame();
    const anchorAfter = first ? anchorTime : await anchorLoad();
    titleTimes.push(title);
    blankTimes.push(anchorAfter);
    ratios.push(title / anchorAfter);
}
const title = median(titleTimes);
const anchor = median(blankTimes);
const ratio = median(ratios);
row([`Web page: first frame (navigation to the title on the canvas), median of ${pairs} pairs`, ms(title),
    `${ms(anchor)} (same size, draws nothing)`, '-', `${ratio.toFixed(2)}x`, '<= 2x the anchor',
    ratio <= 2 ? 'yes' : '**no**']);

// ---- Key to repaint.
{
    const page = await browser.newPage();
    await page.goto(viewerUrl);
    await page.waitForFunction(() => document.getElementById('screen').dataset.waiting === '1');
    await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        window.delays = [];
        canvas.addEventListener('keydown', () => { window.keyAt = performance.now(); }, { capture: true });
        new MutationObserver(() => {
            if (window.keyAt !== undefined) window.delays.push(performance.now() - window.keyAt);
            window.keyAt = undefined;
        }).observe(canvas, { attributes: true, attributeFilter: ['data-frames'] });
    });
    const presses = 200;
    for (let i = 0; i < presses; ++i) {
        const before = await page.$eval('#screen', (c) => Number(c.dataset.frames));
        await page.keyboard.press(i % 20 === 10 ? 'g' : 'Enter');
        await page.waitForFunction((n) => {
            const c = document.getElementById('screen');
            return Number(c.dataset.frames) > n && c.dataset.waiting === '1';
        }, {}, before);
    }
    const delays = await page.evaluate(() => window.delays);
    const p50 = median(delays);
    const p95 = quantile(delays, 0.95);
    row([`Web page: key to repaint (${delays.length} keys, record screens and charts), median / p95`,
        `${ms(p50)} / ${ms(p95)}`, '-', '-', '-', 'p95 <= 16.7 ms (one frame)', p95 <= 16.7 ? 'yes' : '**no**']);
    await page.close();
}

await browser.close();
fs.rmSync(work, { recursive: true, force: true });
