// The game's side of its page (linked with --js-library): messages to the page script
// (site/runedeep-page.js), the frame count a test driver watches, and the test script's touches.

mergeInto(LibraryManager.library, {
  $RunedeepPage__postset: 'RunedeepPage.fingers = new Map();',
  $RunedeepPage: { fingers: null },

  // kind: 0 an error that stops the game, 1 a notice, 2 the game has started, 3 it quit.
  // SDL's browser audio has emscripten resume the sound at the player's first tap or key
  // (browsers start sound only then) through helpers that are linked only when something
  // names them: this function does.
  runedeep_page_message__deps: ['$autoResumeAudioContext', '$dynCall'],
  runedeep_page_message: function(textPtr, kind) {
    var text = UTF8ToString(textPtr);
    if (Module.runedeepPage && Module.runedeepPage.message) Module.runedeepPage.message(text, kind);
    else if (kind < 2) console.error(text);
  },

  runedeep_page_frame: function(frame, scenePtr) {
    var state = Module.runedeepState || (Module.runedeepState = { frame: 0, scene: '' });
    state.frame = frame;
    state.scene = UTF8ToString(scenePtr);
  },

  // The driver takes its screenshot while the game holds (state.shot names it), then clears
  // state.shot to let the game go on.
  runedeep_page_shot: function(namePtr) {
    var state = Module.runedeepState || (Module.runedeepState = { frame: 0, scene: '' });
    state.shot = UTF8ToString(namePtr);
    console.log('runedeep: shot ' + state.shot);
  },
  runedeep_page_held: function() {
    return Module.runedeepState && Module.runedeepState.shot ? 1 : 0;
  },

  // One finger as the browser reports it: a touch event on the canvas, at a canvas pixel
  // (origin top left) turned into the page's coordinates. phase: 0 start, 1 move, 2 end.
  runedeep_page_touch__deps: ['$RunedeepPage'],
  runedeep_page_touch: function(id, x, y, phase) {
    var canvas = Module.canvas;
    var box = canvas.getBoundingClientRect();
    var clientX = box.left + x * box.width / canvas.width;
    var clientY = box.top + y * box.height / canvas.height;
    var touch = new Touch({ identifier: id, target: canvas, clientX: clientX, clientY: clientY,
      pageX: clientX + window.scrollX, pageY: clientY + window.scrollY, screenX: clientX, screenY: clientY,
      radiusX: 1, radiusY: 1, force: 1 });
    var fingers = RunedeepPage.fingers;
    if (phase === 2) fingers.delete(id);
    else fingers.set(id, touch);
    var type = phase === 0 ? 'touchstart' : phase === 1 ? 'touchmove' : 'touchend';
    var all = Array.from(fingers.values());
    canvas.dispatchEvent(new TouchEvent(type, { bubbles: true, cancelable: true, composed: true,
      touches: all, targetTouches: all, changedTouches: [touch] }));
  },
});
