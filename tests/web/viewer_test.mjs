// The viewer's web page (scripts/build-web) in headless Chromium, from a
// file:// URL as a sysop opens it and over HTTP under a strict
// Content-Security-Policy:
//
//   node tests/web/viewer_test.mjs BUILD_DIR [SHOTS_DIR]
//
// - the same pixels: each screen of a table is read from the canvas at its
//   640x400 and held against the window's picture of the same screen
//   (BUILD_DIR/tests/viewer_reference);
// - the keys, and the phone's buttons at 390 px;
// - the hidden live region holds the record screen's text;
// - no console error anywhere.
// With SHOTS_DIR, screenshots of the title, a record screen and the chart
// at a desktop's width and a phone's go there.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

import { check, chromiumPath, finish } from './harness.mjs';

const buildDir = path.resolve(process.argv[2] ?? 'build');
const shotsDir = process.argv[3] ? path.resolve(process.argv[3]) : null;
const pageDir = path.join(buildDir, 'web');
const demoDir = path.join(buildDir, 'demo');
const reference = path.join(buildDir, 'tests', 'viewer_reference');
const pageUrl = pathToFileURL(path.join(pageDir, 'index.html')).href;

// The window's picture after KEYS in FOLDER: [cursor shown, cursor hidden].
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'duvoread-web-'));
function referenceScreens(folder, keys) {
    const out = path.join(work, 'reference.rgba');
    const result = spawnSync(reference, [folder, keys, out], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`viewer_reference failed: ${result.stderr}`);
    const bytes = fs.readFileSync(out);
    const half = 640 * 400 * 4;
    return [bytes.subarray(0, half), bytes.subarray(half)];
}

// ---- The browser and a page.

const consoleErrors = [];
const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')) });

async function openPage(url, viewport = { width: 1024, height: 768 }) {
    const page = await browser.newPage();
    // A browser asks any host for /favicon.ico; the missing file of the
    // run-time error's case is missing on purpose.
    page.on('console', (message) => {
        const resource = message.location()?.url ?? '';
        if (message.type() === 'error' && !/\/(favicon\.ico|none\.cfg|none\.dat)$/.test(resource)) {
            consoleErrors.push(`${url}: ${message.text()} (${resource})`);
        }
    });
    page.on('pageerror', (error) => consoleErrors.push(`${url}: ${error.message}`));
    await page.setViewport(viewport);
    await page.goto(url);
    await waitForKeyRead(page, 0);
    return page;
}

const frames = (page) => page.$eval('#screen', (c) => Number(c.dataset.frames || 0));

// Until the program has presented more than `before` screens and waits for
// a key, or has ended.
async function waitForKeyRead(page, before) {
    await page.waitForFunction((n) => {
        const canvas = document.getElementById('screen');
        const ended = !document.getElementById('end').hidden;
        return ended || Number(canvas.dataset.frames || 0) > n && canvas.dataset.waiting === '1';
    }, { timeout: 10000 }, before);
}

// One key press as the user makes it: 'Enter', 'g', 'ArrowDown', 'Control+c'.
async function press(page, key) {
    const before = await frames(page);
    const parts = key.split('+');
    const name = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier);
    await page.keyboard.press(name);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
    await waitForKeyRead(page, before);
}

async function tap(page, selector) {
    const before = await frames(page);
    await page.tap(selector);
    await waitForKeyRead(page, before);
}

const canvasBytes = (page) => page.$eval('#screen', (canvas) =>
    Array.from(canvas.getContext('2d').getImageData(0, 0, 640, 400).data));
const screenText = (page) => page.$eval('#screen-text', (e) => e.textContent);
const ended = (page) => page.$eval('#end', (e) => !e.hidden);
const exitCode = (page) => page.$eval('body', (b) => b.dataset.exitCode);

function samePixels(canvas, [shown, hidden], rows = 400) {
    const length = 640 * rows * 4;
    const equal = (picture) => {
        for (let i = 0; i < length; ++i) if (canvas[i] !== picture[i]) return false;
        return true;
    };
    return equal(shown) || equal(hidden);
}

const dateOf = (text) => (text.match(/Date {2}--> (\S+)/) ?? [])[1];

// ---- The same pixels as the window, screen by screen, from file://.

const screens = [
    { name: 'title', keys: [] },
    { name: 'record screen of day 1', keys: ['Enter'] },
    { name: 'record screen of day 2', keys: ['Enter', 'Enter'] },
    { name: 'record screen of day 25 (the last)', keys: ['Enter', ...Array(24).fill('Enter')] },
    { name: 'record screen of day 1 again, after the wrap', keys: ['Enter', ...Array(25).fill('Enter')] },
    { name: 'chart from day 1', keys: ['Enter', 'g'] },
    { name: 'chart from day 3', keys: ['Enter', 'Enter', 'Enter', 'g'] },
    { name: 'chart from day 20, across the wrap', keys: ['Enter', ...Array(19).fill('Enter'), 'g'] },
];
const referenceKey = { Enter: '\n' };
for (const screen of screens) {
    const page = await openPage(pageUrl);
    for (const key of screen.keys) await press(page, key);
    const expected = referenceScreens(demoDir, screen.keys.map((k) => referenceKey[k] ?? k).join(''));
    check(samePixels(await canvasBytes(page), expected), `the canvas shows the window's pixels: ${screen.name}`);
    await page.close();
}

// ---- The report's viewer: `duvostat report` writes DIR/viewer/ with the
// board its history's last collect read, from the page's installed files
// (here the build's). From file:// it shows the window's pixels.

{
    const board = fs.mkdtempSync(path.join(work, 'report-board-'));
    fs.cpSync(demoDir, board, { recursive: true });
    const db = path.join(work, 'history.sqlite');
    const site = path.join(work, 'report');
    const duvostat = (args) => spawnSync(path.join(buildDir, 'duvostat'), args,
        { cwd: board, encoding: 'utf8', env: { ...process.env, DUVOREAD_WEB_DIR: path.join(buildDir, 'web-files') } });
    const collect = duvostat(['collect', '--db', db]);
    const report = duvostat(['report', site, '--db', db]);
    check(collect.status === 0 && report.status === 0 && report.stderr === '',
        `collect and report: ${collect.stderr} ${report.stderr}`);
    check(fs.readFileSync(path.join(site, 'index.html'), 'utf8').includes('href="viewer/index.html"'),
        'the overview links to the viewer');
    const page = await openPage(pathToFileURL(path.join(site, 'viewer', 'index.html')).href);
    check(samePixels(await canvasBytes(page), referenceScreens(demoDir, '')), "the report's viewer shows the title");
    await press(page, 'Enter');
    await press(page, 'Enter');
    check(samePixels(await canvasBytes(page), referenceScreens(demoDir, '\n\n')),
        "the report's viewer shows the board's record screen of day 2");
    check(dateOf(await screenText(page)) === '03/02/94', "the report's viewer steps through the board's days");
    await page.close();
}

// ---- The keys, and the live region, from file://.

const keyCases = [
    { name: 'Enter steps', keys: ['Enter', 'Enter'], date: '03/02/94' },
    { name: 'any other key steps', keys: ['Enter', 'a', 'Space'], date: '03/03/94' },
    { name: 'an arrow is two codes, so it steps twice', keys: ['Enter', 'ArrowDown'], date: '03/03/94' },
    { name: 'F1 is two codes as well', keys: ['Enter', 'F1'], date: '03/03/94' },
    { name: 'G shows the chart', keys: ['Enter', 'g'], chart: true },
    { name: 'Enter returns from the chart to the same day', keys: ['Enter', 'Enter', 'g', 'Enter'], date: '03/02/94' },
    { name: 'X ends on the last screen', keys: ['Enter', 'Enter', 'x'], date: '03/02/94', exit: '0' },
    { name: 'Ctrl-C gives ^C', keys: ['Enter', 'Control+c'], exit: '255', caret: true },
];
for (const test of keyCases) {
    const page = await openPage(pageUrl);
    for (const key of test.keys) await press(page, key);
    const text = await screenText(page);
    if (test.date) check(dateOf(text) === test.date, `${test.name}: the date is ${dateOf(text)}, not ${test.date}`);
    if (test.chart) check(text.includes('[Enter] Exits') && text.includes('03/10/94'), `${test.name}: ${text}`);
    if (test.exit) {
        check(await ended(page) && await exitCode(page) === test.exit, `${test.name}: ends with ${test.exit}`);
    } else {
        check(!await ended(page), `${test.name}: still running`);
    }
    if (test.caret) check(/\^C$/m.test(text), `${test.name}: the screen shows ^C: ${text}`);
    await page.close();
}

{
    const page = await openPage(pageUrl);
    check((await screenText(page)).includes('Hit [Enter]'), 'the title has its text for a screen reader');
    await press(page, 'Enter');
    const text = await screenText(page);
    check(text.includes('Percent Activity --> 531') && text.includes('BBS Name  --> Night Owl BBS') &&
        text.includes('Hit [G] to GRAPH.'), `the live region holds the record screen's text: ${text}`);
    check(await page.$eval('#screen-text', (e) => e.getAttribute('aria-live') === 'polite'), 'the region is live');
    check((await page.$eval('#screen', (c) => c.getAttribute('aria-label'))).includes('Night Owl BBS'),
        'the canvas is labelled with the screen');
    await press(page, 'x');
    const before = await frames(page);
    await page.click('#end button');
    await waitForKeyRead(page, before);
    check(!await ended(page) && (await screenText(page)).includes('Hit [Enter]'), 'Run again starts at the title');
    await page.close();
}

// ---- The buttons on a phone's width.

{
    const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
    const page = await openPage(pageUrl, phone);
    check(await page.$eval('#keys', (e) => getComputedStyle(e).display !== 'none'), 'the phone shows the key buttons');
    const width = await page.$eval('#screen', (c) => c.getBoundingClientRect().width);
    check(width <= 390 && width > 350, `the screen fits the phone's width: ${width}`);
    if (shotsDir) await page.screenshot({ path: path.join(shotsDir, 'web-title-phone.png') });
    await tap(page, '#screen');
    check(dateOf(await screenText(page)) === '03/01/94', 'a tap on the screen is Enter');
    await tap(page, '[data-key="Enter"]');
    check(dateOf(await screenText(page)) === '03/02/94', 'the Enter button steps');
    if (shotsDir) await page.screenshot({ path: path.join(shotsDir, 'web-record-phone.png') });
    await tap(page, '[data-key="G"]');
    check((await screenText(page)).includes('[Enter] Exits'), 'the G button shows the chart');
    if (shotsDir) await page.screenshot({ path: path.join(shotsDir, 'web-chart-phone.png') });
    await tap(page, '[data-key="Enter"]');
    await tap(page, '[data-key="X"]');
    check(await ended(page) && await exitCode(page) === '0', 'the X button ends');
    await page.close();
}

if (shotsDir) {
    const page = await openPage(pageUrl, { width: 1280, height: 800 });
    await page.screenshot({ path: path.join(shotsDir, 'web-title-desktop.png') });
    await press(page, 'Enter');
    await page.screenshot({ path: path.join(shotsDir, 'web-record-desktop.png') });
    await press(page, 'g');
    await page.screenshot({ path: path.join(shotsDir, 'web-chart-desktop.png') });
    await page.close();
}

// ---- Over HTTP under a strict policy: the files beside the page, and a
// missing one.

const board = fs.mkdtempSync(path.join(work, 'site-'));
for (const name of ['index.html', 'duvoread.js', 'duvoread.css']) fs.copyFileSync(path.join(pageDir, name), path.join(board, name));
fs.mkdirSync(path.join(board, 'b'));
fs.copyFileSync(path.join(demoDir, 'DuvoRead.Cfg'), path.join(board, 'b', 'DuvoRead.Cfg'));
fs.copyFileSync(path.join(demoDir, 'board', 'duvo.dat'), path.join(board, 'b', 'DUVO.DAT'));
const strict = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
let policy = strict;
const server = http.createServer((request, response) => {
    const file = path.join(board, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(board) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
    }
    const type = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }[path.extname(file)];
    response.writeHead(200, { 'Content-Type': type ?? 'application/octet-stream', 'Content-Security-Policy': policy });
    response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const site = `http://127.0.0.1:${server.address().port}`;

{
    const page = await openPage(`${site}/index.html?cfg=b/DuvoRead.Cfg&dat=b/DUVO.DAT`);
    await press(page, 'Enter');
    await press(page, 'Enter');
    check(dateOf(await screenText(page)) === '03/02/94', 'over HTTP the files named beside the page are read');
    await page.close();
}
// A missing or bad file: the viewer's own run-time error, on the screen,
// with its DOS number. Its first row is the DOS report, the same pixels as
// the window's on the same files; the words under it name the folder each
// one runs in.
const cfgText = (count, folder = 'BOARD') => `Night Owl BBS\r\nJ. Doe\r\n${folder}\r\n${count}\r\n`;
fs.writeFileSync(path.join(board, 'b', 'bad.cfg'), cfgText('12a'));
fs.writeFileSync(path.join(board, 'b', 'elsewhere.cfg'), cfgText(25, 'NOPE'));
fs.writeFileSync(path.join(board, 'b', 'short.dat'), fs.readFileSync(path.join(demoDir, 'board', 'duvo.dat')).subarray(0, 1124));
const errorCases = [
    { name: 'a missing configuration', query: 'cfg=b/none.cfg&dat=b/DUVO.DAT', error: '002', files: {} },
    { name: 'a missing folder', query: 'cfg=b/elsewhere.cfg&dat=b/none.dat', error: '003',
        files: { 'DuvoRead.Cfg': 'b/elsewhere.cfg' } },
    { name: 'a day table of 1124 bytes', query: 'cfg=b/DuvoRead.Cfg&dat=b/short.dat', error: '100',
        files: { 'DuvoRead.Cfg': 'b/DuvoRead.Cfg', 'BOARD/DUVO.DAT': 'b/short.dat' } },
    { name: 'a day count of 12a', query: 'cfg=b/bad.cfg&dat=b/DUVO.DAT', error: '106',
        files: { 'DuvoRead.Cfg': 'b/bad.cfg', 'BOARD/DUVO.DAT': 'b/DUVO.DAT' } },
];
for (const test of errorCases) {
    const page = await openPage(`${site}/index.html?${test.query}`);
    const text = await screenText(page);
    check(new RegExp(`^Runtime error ${test.error} at [0-9A-F]{4}:[0-9A-F]{4}\\.`).test(text),
        `${test.name} gives run-time error ${test.error}: ${text}`);
    const folder = fs.mkdtempSync(path.join(work, 'error-'));
    for (const [name, from] of Object.entries(test.files)) {
        fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
        fs.copyFileSync(path.join(board, from), path.join(folder, name));
    }
    check(samePixels(await canvasBytes(page), referenceScreens(folder, ''), 16),
        `${test.name}: the run-time error's line is the window's pixels`);
    await press(page, 'Enter');
    check(await ended(page) && await exitCode(page) === String(Number(test.error)),
        `${test.name}: after a key the run ends with error ${test.error}, the screen kept`);
    await page.close();
}
{
    // A policy without 'wasm-unsafe-eval' refuses WebAssembly: the page says so.
    policy = "default-src 'self'";
    const page = await browser.newPage();
    await page.goto(`${site}/index.html`);
    await page.waitForSelector('#problem:not([hidden])', { timeout: 10000 });
    check((await page.$eval('#problem', (e) => e.textContent)).includes('wasm-unsafe-eval'),
        "under default-src 'self' alone the page says why it cannot run");
    await page.close();
}
server.close();

check(consoleErrors.length === 0, `no console error: ${consoleErrors.join('\n')}`);
await browser.close();
fs.rmSync(work, { recursive: true, force: true });
finish();
