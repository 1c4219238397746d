// What the browser tests share: the tally of their checks, and the
// Chromium they drive.
import { spawnSync } from 'node:child_process';

let passed = 0;
let failed = 0;

export function check(ok, what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        console.log(`FAIL: ${what}`);
    }
}

// Prints the tally and ends the run; an error that stopped the run counts
// as one failure more.
export function finish(error) {
    if (error) {
        ++failed;
        console.log(`FAIL: ${error.stack ?? error}`);
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}

export function chromiumPath() {
    const found = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser || true'],
        { encoding: 'utf8' }).stdout.trim();
    if (!found) throw new Error('chromium is not on PATH (scripts/install-deps installs it)');
    return found;
}
