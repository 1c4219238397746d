// Writes the viewer's page into a folder: index.html with the board's two
// files embedded (base64, in data blocks that no browser runs), and the
// script and style sheet beside it. The script carries the program's
// WebAssembly as well, gzipped and in base64: a page opened from file://
// may not fetch a file beside it, and one script is all a
// Content-Security-Policy of 'self' has to allow. The browser's own
// DecompressionStream unpacks it.
//
//   node make_page.mjs OUT_DIR DUVOREAD_JS [DuvoRead.Cfg DUVO.DAT]
//
// DUVOREAD_JS is emcc's output; its .wasm is read from beside it.
//
// Without the two files the page reads ?cfg= and ?dat= instead, and keeps
// the place for them (<!--BOARD-->), where `duvostat report` puts a board.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [outDir, script, cfg, dat] = process.argv.slice(2);
if (!outDir || !script) {
    console.error('usage: make_page.mjs OUT_DIR DUVOREAD_JS [DuvoRead.Cfg DUVO.DAT]');
    process.exit(2);
}

// base64 has no "<", so no file can end the block or become markup.
const block = (id, file) =>
    `<script type="application/octet-stream" id="${id}">${fs.readFileSync(file).toString('base64')}</script>`;
const board = cfg && dat ? `${block('board-cfg', cfg)}\n${block('board-dat', dat)}` : '<!--BOARD-->';

fs.mkdirSync(outDir, { recursive: true });
const page = fs.readFileSync(path.join(here, 'index.html'), 'utf8').replace('<!--BOARD-->', board);
fs.writeFileSync(path.join(outDir, 'index.html'), page);
fs.copyFileSync(path.join(here, 'duvoread.css'), path.join(outDir, 'duvoread.css'));
const wasm = zlib.gzipSync(fs.readFileSync(script.replace(/\.js$/, '.wasm')), { level: 9 }).toString('base64');
// The WebAssembly is unpacked and compiled as soon as the script starts,
// while the browser goes on with the rest of it, and compiled as it is
// unpacked (a Response of type application/wasm streams into the compiler).
const prelude = `var Module = typeof Module != 'undefined' ? Module : {};
Module.instantiateWasm = (function () {
  var text = atob('${wasm}');
  var packed = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
  var compiled = WebAssembly.compileStreaming(new Response(
    new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip')),
    { headers: { 'Content-Type': 'application/wasm' } }));
  return function (imports, done) {
    compiled.then(function (module) { return WebAssembly.instantiate(module, imports).then(function (instance) {
      done(instance, module);
    }); }).catch(function (error) { Module.onAbort(error); });
    return {};
  };
})();
`;
fs.writeFileSync(path.join(outDir, 'duvoread.js'), prelude + fs.readFileSync(script, 'utf8'));
