// Runs inside the game's module before main(): the profile folder lives in the page's
// IndexedDB, read in before the game starts and written back after each save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/profile');
  FS.mount(IDBFS, {}, '/profile');
  addRunDependency('riverpop-profile');
  FS.syncfs(true, function (err) {
    // Without IndexedDB (some private windows) the game still runs; nothing lasts.
    if (err) console.error('riverpop: the stored profile cannot be read (' + err + '); playing without one');
    removeRunDependency('riverpop-profile');
  });
});

// main() returns at once with a failure when the game cannot start (a bad option from
// the address); otherwise it returns 0 and the frame callback goes on.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  if (EXITSTATUS) Module.riverpopCouldNotStart();
});

// One copy to IndexedDB at a time; a save during a copy asks for one more after it, so
// the last save always reaches it.
var riverpopCopy = { running: false, again: false, done: 0 };
Module.riverpopPersist = function () {
  if (riverpopCopy.running) {
    riverpopCopy.again = true;
    return;
  }
  riverpopCopy.running = true;
  FS.syncfs(false, function (err) {
    riverpopCopy.running = false;
    if (err) console.error('riverpop: the profile could not be stored (' + err + ')');
    else riverpopCopy.done++;
    if (riverpopCopy.again) {
      riverpopCopy.again = false;
      Module.riverpopPersist();
    }
  });
};
// True while a save has not reached IndexedDB yet (the test waits for it).
Module.riverpopSaving = function () { return riverpopCopy.running || riverpopCopy.again; };

// SDL's audio calls its C callback through this helper, which emscripten 3.1.6 leaves
// out unless asked for (and a build setting naming it would need "$" through the shell).
var dynCall = function (sig, ptr, args) {
  return getWasmTableEntry(ptr).apply(null, args || []);
};

// SDL asks for this helper of later emscripten releases when it opens the audio device:
// browsers start sound only after a gesture, so the first click, touch or key resumes it.
var autoResumeAudioContext = function (ctx, elements) {
  if (!elements) elements = [document, document.getElementById('canvas')];
  ['keydown', 'mousedown', 'pointerdown', 'touchend'].forEach(function (kind) {
    elements.forEach(function (element) {
      if (!element) return;
      var wake = function () {
        if (ctx.state === 'suspended') ctx.resume();
        element.removeEventListener(kind, wake);
      };
      element.addEventListener(kind, wake);
    });
  });
};
