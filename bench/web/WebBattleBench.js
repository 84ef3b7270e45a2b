// The benchmark's line to the page's console. SDL's browser audio has emscripten resume the
// sound at the first tap through helpers that are linked only when something names them (as the
// game's page library does): this function does.
mergeInto(LibraryManager.library, {
  runedeep_bench_report__deps: ['$autoResumeAudioContext', '$dynCall'],
  runedeep_bench_report: function(textPtr) {
    console.log(UTF8ToString(textPtr));
  },
});
