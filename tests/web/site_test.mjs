// The report's site as a reader's browser shows it, checked by the web's own
// tools: a three-year history with a gap is collected with the built
// duvostat, reported, and every page is opened in headless Chromium at a
// desktop's width and a phone's.
//
//   node tests/web/site_test.mjs BUILD_DIR [SHOTS_DIR]
//
// Each page: nothing scrolls sideways, axe-core finds no violation, every
// table's totals and averages equal the history's own days for the row's
// period, and a month's page counts the calendar's days less the gap. The
// Nu Html Checker reads every page, the style sheet and the SVG files;
// lighthouse scores a few pages (it takes seconds a page); the prints are
// light. With SHOTS_DIR, screenshots of the overview, a month and a year at
// both widths in both themes go there.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { check, chromiumPath, finish } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.argv[2] ?? 'build');
const shotsDir = process.argv[3] ? path.resolve(process.argv[3]) : null;
const duvostat = path.join(buildDir, 'duvostat');

function run(program, args, options = {}) {
    const result = spawnSync(program, args, { encoding: 'utf8', maxBuffer: 1 << 28, ...options });
    if (result.error) throw result.error;
    return result;
}

// ---- The history: 1998-03-14 to 2001-03-17, less nine days of February 2000.

const dayMs = 86400000;
const iso = (ms) => new Date(ms).toISOString().slice(0, 10);
const firstDay = Date.UTC(1998, 2, 14);
const lastDay = Date.UTC(2001, 2, 17);
const gapFirst = Date.UTC(2000, 1, 10);
const gapLast = Date.UTC(2000, 1, 18);
const inGap = (ms) => ms >= gapFirst && ms <= gapLast;

// A record of 45 bytes with values that differ field by field and day by day.
function dayRecord(ms) {
    const date = new Date(ms);
    const text = `${String(date.getUTCMonth() + 1).padStart(2, '0')}/${String(date.getUTCDate()).padStart(2, '0')}/${String(date.getUTCFullYear() % 100).padStart(2, '0')}`;
    const n = Math.round((ms - firstDay) / dayMs);
    const k = (n * 37) % 101;
    const record = Buffer.alloc(45);
    record[0] = 8;
    record.write(text, 1, 'latin1');
    const shorts = [k, 2 * k + 1, 3 * k, 4 * k + 3, k % 5, (k * 9) % 1000, 10 * k + 7, k % 4, 3 * k + 2, k % 11, n % 3, 0, k % 13,
        (k * 7) % 50];
    shorts.forEach((value, i) => record.writeInt16LE(value, 9 + 2 * i));
    record.writeInt32LE(1000 * k + 17, 37);
    record.writeInt32LE(70000 * k + 5, 41);
    return record;
}

function collectHistory(work) {
    const board = path.join(work, 'board');
    fs.mkdirSync(board);
    // A name with markup, quotes and PC box characters, which the pages must escape.
    const name = Buffer.concat([Buffer.from('The <i>Night</i> Owl & "Friends" '), Buffer.from([0xcd, 0xb0, 0x01])]);
    fs.writeFileSync(path.join(board, 'DuvoRead.Cfg'),
        Buffer.concat([name, Buffer.from('\r\nJ. <b>Doe</b>\r\nDATA\r\n25\r\n')]));
    fs.mkdirSync(path.join(board, 'DATA'));
    const database = path.join(work, 'history.sqlite');
    const days = [];
    for (let ms = firstDay; ms <= lastDay; ms += dayMs) if (!inGap(ms)) days.push(ms);
    for (let at = 0; at < days.length; at += 25) {
        const chunk = days.slice(at, at + 25);
        const table = Buffer.alloc(1125);
        chunk.forEach((ms, i) => dayRecord(ms).copy(table, 45 * i));
        fs.writeFileSync(path.join(board, 'DATA', 'DUVO.DAT'), table);
        fs.writeFileSync(path.join(board, 'DuvoRead.Cfg'),
            Buffer.concat([name, Buffer.from(`\r\nJ. <b>Doe</b>\r\nDATA\r\n${chunk.length}\r\n`)]));
        const collected = run(duvostat, ['collect', board, '--db', database, '--quiet']);
        if (collected.status !== 0) throw new Error(`collect: ${collected.stderr}`);
    }
    return database;
}

// The history's own days, from `duvostat history --format tsv`, by ISO date.
function historyDays(database) {
    const listed = run(duvostat, ['history', '--db', database, '--format', 'tsv']);
    if (listed.status !== 0) throw new Error(`history: ${listed.stderr}`);
    const [head, ...rows] = listed.stdout.trim().split('\n').map((line) => line.split('\t'));
    const days = new Map();
    for (const row of rows) {
        const [month, day, year] = row[0].split('/').map(Number);
        const date = `${year < 80 ? 2000 + year : 1900 + year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
        days.set(date, Object.fromEntries(head.slice(1).map((field, i) => [field, Number(row[i + 1])])));
    }
    return days;
}

function daysBetween(days, from, to) {
    return [...days.entries()].filter(([date]) => date >= from && date <= to).map(([, values]) => values);
}

// ---- Serving the site on loopback, as a web server would.

function serve(folder) {
    const types = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png',
        '.json': 'application/json', '.csv': 'text/csv; charset=utf-8', '.xml': 'application/atom+xml' };
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname.slice(1)) || 'index.html';
        const file = path.join(folder, path.basename(name));
        if (!fs.existsSync(file)) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- What each page shows.

async function checkTotals(page, days, name) {
    const rows = await page.$$eval('tr[data-from]', (trs) => trs.map((tr) => ({
        from: tr.dataset.from,
        to: tr.dataset.to,
        totals: [...tr.querySelectorAll('[data-total]')].map((cell) => [cell.dataset.total, cell.textContent]),
        averages: [...tr.querySelectorAll('[data-average]')].map((cell) => [cell.dataset.average, cell.textContent]),
    })));
    let cells = 0;
    for (const row of rows) {
        const held = daysBetween(days, row.from, row.to);
        for (const [field, shown] of row.totals) {
            const expected = held.reduce((sum, day) => sum + day[field], 0);
            check(Number(shown.replace(/[\s,]/g, '')) === expected,
                `${name}: total of ${field} ${row.from}..${row.to} shows ${shown}, the history's is ${expected}`);
            ++cells;
        }
        for (const [field, shown] of row.averages) {
            const scale = field === 'percentActivity' ? 10 : 1;
            const expected = held.reduce((sum, day) => sum + day[field], 0) / held.length / scale;
            check(Math.abs(Number(shown.replace(/[\s,]/g, '')) - expected) <= 0.05 + 1e-9,
                `${name}: average of ${field} ${row.from}..${row.to} shows ${shown}, the history's is ${expected}`);
            ++cells;
        }
    }
    return cells;
}

async function checkDayCounts(page, days, name) {
    const match = /^month-(\d{4})-(\d{2})\.html$/.exec(name);
    if (!match) return;
    const year = Number(match[1]);
    const month = Number(match[2]) - 1;
    const start = Math.max(Date.UTC(year, month, 1), firstDay);
    const end = Math.min(Date.UTC(year, month + 1, 0), lastDay);
    let expectedCollected = 0;
    let expectedMissing = 0;
    for (let ms = start; ms <= end; ms += dayMs) {
        if (inGap(ms)) ++expectedMissing; else ++expectedCollected;
    }
    const shown = await page.$eval('[data-days-collected]', (element) => ({
        collected: Number(element.dataset.daysCollected), missing: Number(element.dataset.daysMissing) }));
    check(shown.collected === expectedCollected && shown.missing === expectedMissing,
        `${name}: says ${shown.collected} days collected and ${shown.missing} missing, the calendar less the gap is ` +
        `${expectedCollected} and ${expectedMissing}`);
    const dayRows = await page.$$eval('table.days-calls tbody tr[data-day]', (trs) => trs.length);
    const gapRows = await page.$$eval('table.days-calls tbody tr.gap', (trs) => trs.length);
    check(dayRows === expectedCollected, `${name}: ${dayRows} day rows, expected ${expectedCollected}`);
    check(gapRows === (expectedMissing > 0 ? 1 : 0), `${name}: ${gapRows} gap rows for ${expectedMissing} missing days`);
}

async function noSidewaysScroll(page, name, width) {
    const sizes = await page.evaluate(() => ({
        scroll: document.documentElement.scrollWidth,
        client: document.documentElement.clientWidth,
        wrapped: [...document.querySelectorAll('time, .date')].filter((element) => {
            const rects = element.getClientRects();
            return rects.length > 1 || (rects.length === 1 && rects[0].height > 2.2 * parseFloat(getComputedStyle(element).fontSize));
        }).length,
        cut: [...document.querySelectorAll('caption, figcaption')].filter((element) => element.scrollWidth > element.clientWidth + 1).length,
        // A table that would scroll inside its box scrolls sideways all the same.
        wide: [...document.querySelectorAll('.table')].filter((element) => element.scrollWidth > element.clientWidth + 1)
            .map((element) => `${element.querySelector('table')?.id} (${element.scrollWidth} px)`),
    }));
    check(sizes.wide.length === 0, `${name} at ${width} px: tables wider than the page: ${sizes.wide.join(', ')}`);
    check(sizes.scroll <= sizes.client, `${name} at ${width} px scrolls sideways: ${sizes.scroll} px of ${sizes.client}`);
    check(sizes.wrapped === 0, `${name} at ${width} px: ${sizes.wrapped} dates wrap`);
    check(sizes.cut === 0, `${name} at ${width} px: ${sizes.cut} captions are cut`);
}

async function axeViolations(page) {
    await page.evaluate(fs.readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8'));
    return page.evaluate(async () => {
        // Every rule axe runs by default, and the size of touch targets, which lighthouse also weighs.
        const results = await window.axe.run(document, { resultTypes: ['violations'], rules: { 'target-size': { enabled: true } } });
        return results.violations.map((v) => `${v.id} (${v.nodes.length}): ${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join('; ')}`);
    });
}

// The share of a PDF's first page that is light, from pdftoppm's greyscale picture.
function lightShare(pdf, work) {
    const file = path.join(work, 'print.pdf');
    fs.writeFileSync(file, pdf);
    const rendered = run('pdftoppm', ['-gray', '-r', '30', '-f', '1', '-l', '1', file, path.join(work, 'print')]);
    if (rendered.status !== 0) throw new Error(`pdftoppm: ${rendered.stderr}`);
    const picture = fs.readFileSync(fs.readdirSync(work).filter((f) => f.startsWith('print-')).map((f) => path.join(work, f))[0]);
    // A binary PGM: "P5\nW H\n255\n" then the pixels.
    const header = picture.toString('latin1', 0, 40).split(/\s+/);
    const pixels = picture.subarray(picture.length - Number(header[1]) * Number(header[2]));
    let light = 0;
    for (const value of pixels) if (value >= 200) ++light;
    for (const f of fs.readdirSync(work).filter((f) => f.startsWith('print'))) fs.rmSync(path.join(work, f));
    return light / pixels.length;
}

function vnuErrors(site) {
    const files = fs.readdirSync(site).filter((f) => /\.(html|css|svg)$/.test(f)).map((f) => path.join(site, f));
    const checked = run('java', ['-jar', path.join(here, 'node_modules/vnu-jar/build/dist/vnu.jar'), '--errors-only',
        '--also-check-css', '--also-check-svg', '--format', 'json', ...files]);
    const messages = JSON.parse(checked.stderr || '{"messages":[]}').messages;
    return { files: files.length, errors: messages.map((m) => `${path.basename(m.url ?? '')}:${m.lastLine}: ${m.message}`) };
}

async function main() {
    if (!fs.existsSync(path.join(here, 'node_modules/puppeteer-core'))) {
        throw new Error(`the checkers are not installed in ${here}: run scripts/install-deps test`);
    }
    const { default: puppeteer } = await import('puppeteer-core');
    const { default: lighthouse } = await import('lighthouse');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'duvo-site-'));
    const database = collectHistory(work);
    const site = path.join(work, 'www');
    const reported = run(duvostat, ['report', site, '--db', database]);
    if (reported.status !== 0) throw new Error(`report: ${reported.stderr}`);
    const days = historyDays(database);
    check(days.size === Math.round((lastDay - firstDay) / dayMs) + 1 - 9, `the history holds ${days.size} days`);

    const pages = fs.readdirSync(site).filter((f) => f.endsWith('.html')).sort();
    for (const wanted of ['index.html', 'months.html', 'years.html', 'days.html', 'data.html', 'embed.html',
        'month-2000-02.html', 'month-2001-03.html', 'year-1998.html', 'year-2001.html']) {
        check(pages.includes(wanted), `the site has ${wanted}`);
    }
    for (const wanted of ['history.json', 'days.csv', 'feed.xml', 'badge.svg', 'activity-10.png', 'style.css']) {
        check(fs.existsSync(path.join(site, wanted)), `the site has ${wanted}`);
    }
    // 37 months from March 1998 to March 2001, four years.
    check(pages.filter((f) => f.startsWith('month-')).length === 37, 'one page a month');
    check(pages.filter((f) => f.startsWith('year-')).length === 4, 'one page a year');

    // The data beside the pages: what other programs read.
    const json = JSON.parse(fs.readFileSync(path.join(site, 'history.json'), 'utf8'));
    check(json.schema === 1, `history.json's schema is ${json.schema}`);
    check(json.days.length === days.size && json.days.every((day) => days.has(day.date)),
        `history.json holds ${json.days.length} days, the history ${days.size}`);
    const recordFields = ['users300', 'users1200', 'users2400', 'users9600', 'usersOther', 'percentActivity', 'totalCalls',
        'newUsers', 'publicPosts', 'privatePosts', 'sysopNotes', 'uploads', 'downloads', 'kbUploaded', 'kbDownloaded'];
    check(json.days.every((day) => recordFields.every((field) => day[field] === days.get(day.date)?.[field])),
        'history.json holds every field as the history does');
    check(JSON.stringify(json.gaps) === JSON.stringify([{ from: '2000-02-10', to: '2000-02-18', days: 9 }]),
        `history.json's gaps: ${JSON.stringify(json.gaps)}`);
    check(json.board.name === 'The <i>Night</i> Owl & "Friends" \u2550\u2591\u263A', `history.json's name: ${json.board.name}`);
    const csv = fs.readFileSync(path.join(site, 'days.csv'), 'utf8').trim().split('\r\n');
    check(csv.length === days.size + 1 && csv[1].startsWith('1998-03-14,"03/14/98",'), `days.csv: ${csv.length} lines, ${csv[1]}`);
    const lastIso = iso(lastDay);
    check(fs.readFileSync(path.join(site, 'badge.svg'), 'utf8').includes(`calls ${lastIso}: ${days.get(lastIso).totalCalls}`),
        'the badge shows the last day\'s calls');
    const vnu = vnuErrors(site);
    check(vnu.errors.length === 0, `the Nu Html Checker: ${vnu.errors.length} errors:\n  ${vnu.errors.slice(0, 20).join('\n  ')}`);
    console.log(`vnu: ${vnu.files} files, ${vnu.errors.length} errors`);

    const server = await serve(site);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--force-color-profile=srgb', '--hide-scrollbars'];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
        userDataDir: path.join(work, 'profile') });
    let axeRuns = 0;
    let totalsChecked = 0;
    try {
        const page = await browser.newPage();
        const consoleErrors = [];
        page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
        page.on('requestfailed', (request) => consoleErrors.push(`request failed: ${request.url()}`));
        page.on('response', (response) => { if (response.status() >= 400) consoleErrors.push(`${response.status()} for ${response.url()}`); });
        page.on('request', (request) => {
            if (!request.url().startsWith(base) && !request.url().startsWith('data:')) consoleErrors.push(`outside resource ${request.url()}`);
        });
        for (const width of [1280, 390]) {
            await page.setViewport({ width, height: 900 });
            for (const name of pages) {
                await page.goto(base + name, { waitUntil: 'load' });
                await noSidewaysScroll(page, name, width);
                for (const colorScheme of ['dark', 'light']) {
                    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
                    const violations = await axeViolations(page);
                    ++axeRuns;
                    check(violations.length === 0, `axe on ${name} at ${width} px, ${colorScheme}: ${violations.join(' | ')}`);
                }
                await page.emulateMediaFeatures([]);
                if (width === 1280) {
                    totalsChecked += await checkTotals(page, days, name);
                    await checkDayCounts(page, days, name);
                }
            }
        }
        // The feed, as the browser's XML parser reads it.
        await page.goto(base + 'index.html');
        const feed = await page.evaluate(async () => {
            const text = await (await fetch('feed.xml')).text();
            const xml = new DOMParser().parseFromString(text, 'application/xml');
            const entries = [...xml.getElementsByTagName('entry')];
            return { error: xml.getElementsByTagName('parsererror').length, entries: entries.length,
                ids: new Set(entries.map((e) => e.getElementsByTagName('id')[0]?.textContent)).size,
                whole: entries.every((e) => ['title', 'id', 'updated', 'content'].every((tag) => e.getElementsByTagName(tag).length === 1)),
                first: entries[0]?.getElementsByTagName('title')[0]?.textContent };
        });
        // The newest 60 days, as feed readers expect.
        const feedDays = Math.min(days.size, 60);
        check(feed.error === 0 && feed.entries === feedDays && feed.ids === feedDays && feed.whole,
            `the feed: ${JSON.stringify(feed)}`);
        check(feed.first === `${lastIso}: ${days.get(lastIso).totalCalls} calls`, `the feed's newest entry: ${feed.first}`);
        check(consoleErrors.length === 0, `the pages logged errors: ${consoleErrors.slice(0, 5).join(' | ')}`);
        check(totalsChecked > 1000, `${totalsChecked} totals and averages checked`);
        console.log(`axe-core: ${axeRuns} runs (${pages.length} pages, 2 widths, 2 themes); ${totalsChecked} totals checked`);

        for (const name of ['index.html', 'month-2000-02.html', 'year-1999.html']) {
            await page.setViewport({ width: 1280, height: 900 });
            await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
            await page.goto(base + name, { waitUntil: 'load' });
            const share = lightShare(await page.pdf({ format: 'A4', printBackground: true }), work);
            check(share > 0.8, `the print of ${name} is ${(100 * share).toFixed(0)} % light`);
        }

        if (shotsDir) {
            fs.mkdirSync(shotsDir, { recursive: true });
            for (const [name, label] of [['index.html', 'overview'], ['month-2000-02.html', 'month'], ['year-1999.html', 'year']]) {
                for (const width of [1280, 390]) {
                    for (const colorScheme of ['dark', 'light']) {
                        // The first two screens' worth of the page.
                        await page.setViewport({ width, height: width === 390 ? 1700 : 1800 });
                        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
                        await page.goto(base + name, { waitUntil: 'load' });
                        await page.screenshot({ path: path.join(shotsDir, `site-${label}-${width}-${colorScheme}.png`) });
                    }
                }
            }
        }

        if (process.env.DUVO_SKIP_LIGHTHOUSE !== '1') {
            const desktop = { formFactor: 'desktop',
                screenEmulation: { mobile: false, width: 1280, height: 900, deviceScaleFactor: 1, disabled: false } };
            const phone = { formFactor: 'mobile',
                screenEmulation: { mobile: true, width: 390, height: 844, deviceScaleFactor: 3, disabled: false } };
            for (const [name, form] of [['index.html', desktop], ['index.html', phone], ['month-2000-02.html', desktop],
                ['year-1999.html', desktop], ['days.html', desktop], ['data.html', phone]]) {
                const lighthousePage = await browser.newPage();
                const result = await lighthouse(base + name, { output: 'json', logLevel: 'error',
                    onlyCategories: ['accessibility', 'best-practices'], ...form }, undefined, lighthousePage);
                const scores = Object.fromEntries(Object.entries(result.lhr.categories).map(([id, c]) => [id, Math.round(100 * c.score)]));
                const failing = Object.values(result.lhr.audits).filter((a) => a.score !== null && a.score < 1 &&
                    a.scoreDisplayMode !== 'informative' && a.scoreDisplayMode !== 'notApplicable' && a.scoreDisplayMode !== 'manual').map((a) => a.id);
                console.log(`lighthouse ${result.lhr.lighthouseVersion} ${name} (${form.formFactor}): accessibility ${scores.accessibility}, best practices ${scores['best-practices']}`);
                check(scores.accessibility === 100 && scores['best-practices'] === 100, `lighthouse on ${name} (${form.formFactor}): ${JSON.stringify(scores)} ${failing.join(', ')}`);
                await lighthousePage.close();
            }
        }
    } finally {
        await browser.close();
        server.close();
        if (!process.env.DUVO_KEEP_SITE) fs.rmSync(work, { recursive: true, force: true }); else console.log(`site kept in ${site}`);
    }
    finish();
}

main().catch((error) => {
    finish(error);
});
