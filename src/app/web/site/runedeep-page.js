// The page around the game: where the game's files are, the loading and error messages, and the
// test mode's options. A test driver (tests/web/run-game.mjs) sets
// window.RunedeepTestArguments and window.RunedeepTestInput through the browser's DevTools
// before the page loads; a link or another site cannot, so no address makes the game play by
// itself.
(function() {
  'use strict';
  var script = document.currentScript;
  var files = { 'runedeep.wasm': script.dataset.wasm, 'runedeep.data': script.dataset.data };
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var stopped = false;

  function showStatus(text, error) {
    if (stopped) return;
    status.textContent = text;
    status.hidden = !text;
    status.classList.toggle('error', !!error);
    if (error) stopped = true;
  }

  notice.querySelector('button').addEventListener('click', function() { notice.hidden = true; });

  var args = Array.isArray(window.RunedeepTestArguments) ? window.RunedeepTestArguments.map(String) : [];
  var input = typeof window.RunedeepTestInput === 'string' ? window.RunedeepTestInput : null;

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: input !== null ? args.concat(['--input', '/test/input.txt']) : args,
    locateFile: function(name, prefix) { return (prefix || '') + (files[name] || name); },
    preRun: [function() {
      if (input !== null) {
        FS.mkdirTree('/test');
        FS.writeFile('/test/input.txt', input);
      }
    }],
    print: function(text) { console.log(text); },
    printErr: function(text) { console.error(text); },
    setStatus: function(text) {
      // Emscripten reports the download as "Downloading data... (done/total)".
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) showStatus('Loading Runedeep… ' + Math.floor(100 * Number(m[1]) / Number(m[2])) + ' %');
    },
    onAbort: function(what) {
      showStatus('Runedeep stopped: ' + what + '. Reload the page to start again.', true);
    },
    runedeepPage: {
      // kind: 0 an error that stops the game, 1 a notice, 2 the game started, 3 it quit.
      message: function(text, kind) {
        if (kind === 0) showStatus(text, true);
        else if (kind === 1) {
          notice.querySelector('span').textContent = text;
          notice.hidden = false;
        } else if (kind === 2) showStatus('');
        else if (kind === 3) showStatus('The game has ended. Reload the page to play again.');
      },
    },
  };

  if (typeof WebAssembly !== 'object') showStatus('Runedeep needs a browser with WebAssembly.', true);
  window.addEventListener('error', function(e) {
    if (e.target === window) showStatus('Runedeep stopped: ' + e.message + '. Reload the page to start again.', true);
  });
})();
