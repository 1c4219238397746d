// The page's side of the viewer, built into duvoread.js ahead of the
// program: the canvas, the keys, the board's files and the end of a run.
//
// Nothing here builds markup from the board: the screen's text reaches the
// page through textContent only, and the files arrive as base64 or bytes.
// No eval, no inline script, nothing from another site, so the page runs
// under a Content-Security-Policy of default-src 'self'.
'use strict';

// The cursor is on for 16 frames of a 60 Hz picture, then off for 16.
var DUVO_BLINK_MS = 267;

// KeyboardEvent.code to USB usage, the numbers SDL's scan codes are. Only
// the keys the PC reports by themselves and the letters and digits, whose
// Ctrl and Alt codes go by the key.
var DUVO_USAGES = (function () {
  var usages = { Enter: 0x28, Escape: 0x29, Backspace: 0x2a, Tab: 0x2b, Space: 0x2c, Pause: 0x48,
    Insert: 0x49, Home: 0x4a, PageUp: 0x4b, Delete: 0x4c, End: 0x4d, PageDown: 0x4e, ArrowRight: 0x4f,
    ArrowLeft: 0x50, ArrowDown: 0x51, ArrowUp: 0x52, NumpadEnter: 0x58, Numpad1: 0x59, Numpad2: 0x5a,
    Numpad3: 0x5b, Numpad4: 0x5c, Numpad5: 0x5d, Numpad6: 0x5e, Numpad7: 0x5f, Numpad8: 0x60,
    Numpad9: 0x61, Numpad0: 0x62, NumpadDecimal: 0x63 };
  var i;
  for (i = 0; i < 26; ++i) usages['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
  for (i = 1; i <= 9; ++i) usages['Digit' + i] = 0x1e + i - 1;
  usages.Digit0 = 0x27;
  for (i = 1; i <= 12; ++i) usages['F' + i] = 0x3a + i - 1;
  return usages;
})();

function duvoPackKey(usage, character, shift, ctrl, alt, altGraph, numLock) {
  return ((character & 0xffff) | ((usage & 0xff) << 16) | (shift ? 1 << 24 : 0) | (ctrl ? 1 << 25 : 0) |
    (alt ? 1 << 26 : 0) | (altGraph ? 1 << 27 : 0) | (numLock ? 1 << 28 : 0)) >>> 0;
}

// The packed key of a KeyboardEvent, or null for one the program never sees.
function duvoKeyOf(event) {
  var usage = DUVO_USAGES[event.code] || 0;
  var chars = Array.from(event.key || '');
  var character = 0;
  if (chars.length === 1) {
    character = chars[0].codePointAt(0);
    if (character > 0xffff) character = 0xffff;  // no PC code
  }
  // Ctrl-Break: Chromium and Firefox name it Cancel.
  if (event.key === 'Cancel') usage = 0x48;
  if (!usage && !character) return null;
  var altGraph = event.getModifierState && event.getModifierState('AltGraph');
  var numLock = event.getModifierState && event.getModifierState('NumLock');
  return duvoPackKey(usage, character, event.shiftKey, event.ctrlKey, event.altKey, altGraph, numLock);
}

var duvoHost = (function () {
  var canvas, context, live, endBox, waiting = null, keys = [], frames = null, blinkTimer = 0, shownPhase = true;
  var board = null, running = false;

  // The picture in the program's memory, as it is now, or a copy of it
  // to keep (the program draws the next screen over it).
  function imageAt(pointer, keep) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pointer, 640 * 400 * 4);
    return new ImageData(keep ? new Uint8ClampedArray(bytes) : bytes, 640, 400);
  }

  // The page's state for its tests and benchmarks: how many screens were
  // presented, and whether the program waits for a key.
  var presented = 0;
  function markWaiting(isWaiting) { canvas.setAttribute('data-waiting', isWaiting ? '1' : '0'); }

  function paint() {
    context.putImageData(shownPhase ? frames.shown : frames.hidden, 0, 0);
  }

  // A screen with no cursor is painted once, straight from the program's
  // memory; the two halves of a blinking one are kept to alternate.
  function present(shown, hidden, blinks, text) {
    frames = blinks ? { shown: imageAt(shown, true), hidden: imageAt(hidden, true) } : null;
    shownPhase = true;
    clearInterval(blinkTimer);
    blinkTimer = 0;
    if (blinks) {
      blinkTimer = setInterval(function () { shownPhase = !shownPhase; paint(); }, DUVO_BLINK_MS);
      paint();
    } else {
      context.putImageData(imageAt(shown, false), 0, 0);
    }
    canvas.setAttribute('data-frames', String(++presented));
    live.textContent = text;
    canvas.setAttribute('aria-label', 'DuvoRead screen: ' + (text.split('\n').filter(Boolean).join('; ') || 'blank'));
  }

  function send(packed) {
    if (!running) return;
    if (waiting) {
      var resolve = waiting;
      waiting = null;
      markWaiting(false);
      resolve(packed);
    } else {
      keys.push(packed);
    }
  }

  function nextKey() {
    if (keys.length) return Promise.resolve(keys.shift());
    return new Promise(function (resolve) { waiting = resolve; markWaiting(true); });
  }

  // The browser's own keys are kept from it while the canvas has the focus
  // (Tab, the F-keys, Backspace), but for F11, its full screen.
  function onKeyDown(event) {
    if (event.isComposing) return;
    var packed = duvoKeyOf(event);
    var plainF11 = event.code === 'F11' && !event.shiftKey && !event.ctrlKey && !event.altKey;
    if (!plainF11) event.preventDefault();
    if (packed !== null) send(packed);
  }

  var ENTER = duvoPackKey(0x28, 0, false, false, false, false, false);
  function letterKey(letter) {
    return duvoPackKey(0x04 + letter.charCodeAt(0) - 65, letter.charCodeAt(0), false, false, false, false, false);
  }

  // The end's button takes the place of the keys, which have nothing to
  // send to, so the screen keeps its size.
  function showEnd(visible) {
    endBox.hidden = !visible;
    document.getElementById('keys').hidden = visible;
    if (visible) endBox.querySelector('button').focus();
  }

  function run() {
    running = true;
    keys = [];
    showEnd(false);
    canvas.focus();
    var cfg = board.cfg, dat = board.dat;
    var cfgPointer = cfg ? _malloc(cfg.length + 1) : 0;
    var datPointer = dat ? _malloc(dat.length + 1) : 0;
    if (cfg) HEAPU8.set(cfg, cfgPointer);
    if (dat) HEAPU8.set(dat, datPointer);
    var result = ccall('duvo_run', 'number', ['number', 'number', 'number', 'number'],
      [cfgPointer, cfg ? cfg.length : -1, datPointer, dat ? dat.length : -1], { async: true });
    Promise.resolve(result).then(function (exitCode) {
      if (cfgPointer) _free(cfgPointer);
      if (datPointer) _free(datPointer);
      running = false;
      // The last screen stays, still, its cursor shown.
      clearInterval(blinkTimer);
      blinkTimer = 0;
      shownPhase = true;
      if (frames) paint();
      document.body.setAttribute('data-exit-code', String(exitCode));
      showEnd(true);
    });
  }

  function base64Bytes(text) {
    var binary = atob(text.replace(/\s+/g, ''));
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // One of the board's files: embedded in the page as base64 in a data
  // block, or named by ?cfg= / ?dat= relative to the page. null when missing.
  function boardFile(name, blockId) {
    var query = new URLSearchParams(location.search).get(name);
    if (query !== null) {
      var url = new URL(query, location.href);
      if (url.origin !== location.origin || url.protocol === 'file:' && location.protocol !== 'file:') {
        return Promise.resolve(null);
      }
      return fetch(url.href).then(function (response) {
        return response.ok ? response.arrayBuffer().then(function (b) { return new Uint8Array(b); }) : null;
      }, function () { return null; });
    }
    var block = document.getElementById(blockId);
    return Promise.resolve(block && block.textContent.trim() ? base64Bytes(block.textContent) : null);
  }

  function start() {
    canvas = document.getElementById('screen');
    context = canvas.getContext('2d', { alpha: false });
    live = document.getElementById('screen-text');
    endBox = document.getElementById('end');
    canvas.addEventListener('keydown', onKeyDown);
    canvas.addEventListener('click', function () { canvas.focus(); send(ENTER); });
    Array.prototype.forEach.call(document.querySelectorAll('[data-key]'), function (button) {
      button.addEventListener('click', function () {
        var key = button.getAttribute('data-key');
        send(key === 'Enter' ? ENTER : letterKey(key));
        canvas.focus();
      });
    });
    endBox.querySelector('button').addEventListener('click', run);
    Promise.all([boardFile('cfg', 'board-cfg'), boardFile('dat', 'board-dat')]).then(function (files) {
      board = { cfg: files[0], dat: files[1] };
      run();
    });
  }

  return { present: present, nextKey: nextKey, start: start };
})();

Module.thisProgram = 'duvoread';
Module.noInitialRun = true;
Module.onRuntimeInitialized = function () { duvoHost.start(); };
// The program could not start: most often a Content-Security-Policy without
// 'wasm-unsafe-eval', which WebAssembly needs. Said on the page, not left blank.
Module.onAbort = function () {
  var problem = document.getElementById('problem');
  problem.textContent = 'DuvoRead could not start in this page: the browser refused its WebAssembly ' +
    "(a Content-Security-Policy must allow 'wasm-unsafe-eval').";
  problem.hidden = false;
};
Module.duvoHost = duvoHost;
