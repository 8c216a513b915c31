// The page side of the browser build (linked with --pre-js): the saved data in IndexedDB, the
// single-tab lock, the gestures a browser only allows from a tap (full screen, landscape lock,
// sound, the motion sensor), the back gesture, device motion, links and vibration. The C++ side
// (WebPage.cpp) reaches it through Module.stuntlane; nothing here calls into the game while it
// is inside a frame.
var stuntlane = (Module.stuntlane = Module.stuntlane || {});

(function () {
  var sl = stuntlane;
  var DATA = '/data';
  // At most this often a save to IndexedDB after commits (a save copies every changed file).
  var SAVE_SPACING_MS = 300;

  sl.status = 'starting';
  sl.saves = 0;
  sl.saveErrors = 0;
  sl.backPresses = 0;
  sl.motion = null; // the latest reading in the game's frame, in g
  sl.persisted = null;
  sl.exitCode = null;

  function say(text) {
    if (Module.setStatus) Module.setStatus(text);
  }

  // ---------------------------------------------------------------- the saved data
  var saving = false, dirty = false, timer = 0, lastSave = 0;
  function save() {
    timer = 0;
    if (saving) { dirty = true; return; }
    saving = true;
    dirty = false;
    lastSave = Date.now();
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) { sl.saveErrors++; console.error('stuntlane: saving to IndexedDB failed', err); }
      else sl.saves++;
      if (dirty) schedule();
    });
  }
  function schedule() {
    if (timer) return;
    timer = setTimeout(save, Math.max(0, lastSave + SAVE_SPACING_MS - Date.now()));
  }
  // A commit wrote something (WebPage.cpp, after each store commit).
  sl.storeChanged = function () {
    if (sl.status !== 'running') return;
    if (saving) dirty = true; else schedule();
  };
  sl.savePending = function () { return saving || dirty || !!timer; };
  // A hidden page may be killed without another event: save now, whatever the spacing.
  sl.saveNow = function () {
    if (sl.status !== 'running') return;
    if (timer) { clearTimeout(timer); timer = 0; }
    save();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') sl.saveNow();
  });
  window.addEventListener('pagehide', function () { sl.saveNow(); });

  // ---------------------------------------------------------------- one tab at a time
  // Two tabs would each load their own copy of the store and overwrite each other's saves: the
  // second tab says so and starts nothing. The Web Locks API holds the lock for the tab's life;
  // without it (an insecure origin) a BroadcastChannel asks whether another tab is there.
  function takeLock(then, refused) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('stuntlane-game', { ifAvailable: true }, function (lock) {
        if (!lock) { refused(); return; }
        then();
        return new Promise(function () {}); // held until the tab goes
      }).catch(function () { then(); });
      return;
    }
    if (typeof BroadcastChannel !== 'function') { then(); return; }
    var channel = new BroadcastChannel('stuntlane-game'), answered = false;
    channel.onmessage = function (e) {
      if (e.data === 'here') answered = true;
      else if (e.data === 'anyone' && sl.status === 'running') channel.postMessage('here');
    };
    channel.postMessage('anyone');
    setTimeout(function () { if (answered) refused(); else then(); }, 300);
  }

  function refuse() {
    sl.status = 'locked';
    var box = document.getElementById('locked');
    if (box) box.hidden = false;
    say('');
  }

  function rendererName() {
    try {
      var gl = document.createElement('canvas').getContext('webgl2');
      var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
      var lose = gl && gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return name;
    } catch (e) {
      return '';
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    // main.cpp keeps the store in $XDG_DATA_HOME/stuntlane
    ENV.XDG_DATA_HOME = DATA;
    // The page's ?msaa=N: the multisampling the renderer asks for (SL_MSAA). As on the desktop,
    // none on a software renderer, where it costs most of a core; the browser names its renderer
    // only to a context that asks.
    if (Module.msaa !== undefined) ENV.SL_MSAA = String(Module.msaa);
    else if (/SwiftShader|llvmpipe|softpipe/i.test(rendererName())) ENV.SL_MSAA = '0';
    addRunDependency('stuntlane-saved-data');
    takeLock(function () {
      sl.status = 'loading';
      var t0 = performance.now();
      FS.syncfs(true, function (err) {
        if (err) console.error('stuntlane: reading the saved data from IndexedDB failed', err);
        sl.loadMs = performance.now() - t0;
        sl.status = 'running';
        removeRunDependency('stuntlane-saved-data');
      });
    }, refuse);
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (p) { sl.persisted = p; }, function () {});
    }
  });

  // ---------------------------------------------------------------- canvas size
  // The canvas is as big as the page in CSS pixels and holds device pixels behind them; the
  // game reads its size once a frame (WebPage.cpp), so a turn of the phone, a resize or going
  // full screen shows at once.
  sl.fitCanvas = function () {
    var c = Module.canvas;
    if (!c) return;
    var r = c.getBoundingClientRect();
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (c.width !== w || c.height !== h) { c.width = w; c.height = h; }
  };
  // The safe area (notches, rounded corners, the home bar) in device pixels, left, bottom, right,
  // top: CSS gives it only as env(safe-area-inset-*), so a hidden probe is padded with it and read.
  var safeProbe = null;
  sl.safeInsets = function () {
    if (!safeProbe) {
      safeProbe = document.createElement('div');
      safeProbe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(safeProbe);
    }
    var cs = getComputedStyle(safeProbe);
    var dpr = window.devicePixelRatio || 1;
    var px = function (v) { return Math.round((parseFloat(v) || 0) * dpr); };
    return [px(cs.paddingLeft), px(cs.paddingBottom), px(cs.paddingRight), px(cs.paddingTop)];
  };
  ['resize', 'orientationchange'].forEach(function (e) { window.addEventListener(e, sl.fitCanvas); });
  document.addEventListener('fullscreenchange', sl.fitCanvas);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', sl.fitCanvas);

  // ---------------------------------------------------------------- first tap
  // Browsers allow full screen, the orientation lock, sound and the motion permission only from
  // a user's gesture. touchend, pointerup and keydown count as one; touchstart does not.
  var tapped = false;
  function firstTap() {
    resumeSound();
    if (tapped) return;
    tapped = true;
    guardBack();
    var root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen && !sl.noFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});
    }
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission().then(function (s) { if (s === 'granted') listenMotion(); }, function () {});
    }
    if (navigator.storage && navigator.storage.persist && !sl.persisted) {
      navigator.storage.persist().then(function (p) { sl.persisted = p; }, function () {});
    }
  }
  function resumeSound() {
    // emscripten's OpenAL makes one WebAudio context per OpenAL context
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (ctx && ctx.state === 'suspended') ctx.resume();
    }
  }
  // An idle game runs a few frames a second (WebPage.cpp PaceFrames); any input wakes it.
  function wake() {
    if (sl.idle && Module._sl_web_wake) { sl.idle = false; Module._sl_web_wake(); }
  }
  ['touchstart', 'pointerdown', 'pointermove', 'keydown', 'wheel'].forEach(function (e) {
    window.addEventListener(e, wake, { capture: true, passive: true });
  });
  ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (e) {
    window.addEventListener(e, firstTap, { capture: true, passive: true });
  });

  // ---------------------------------------------------------------- back gesture
  // A spare history entry catches the browser's back (gesture or button): it becomes the game's
  // back key and the entry is put back, so the page is never left by accident. Chrome skips
  // entries made without a gesture, so it is made again on the first tap.
  var guarded = false;
  function guardBack() {
    if (guarded && tapped) return;
    guarded = true;
    if (!history.state || !history.state.stuntlane) history.replaceState({ stuntlane: 'base' }, '');
    history.pushState({ stuntlane: 'guard' }, '');
  }
  window.addEventListener('popstate', function () {
    if (sl.status !== 'running') return;
    sl.backPresses++;
    history.pushState({ stuntlane: 'guard' }, '');
  });
  guardBack();

  // ---------------------------------------------------------------- device motion
  // accelerationIncludingGravity is in the device's natural frame (x right, y up the portrait
  // screen, z out of it) and points away from the ground at rest. The game reads g towards the
  // ground in the frame of the screen as it is turned now.
  var listening = false;
  function listenMotion() {
    if (listening) return;
    listening = true;
    window.addEventListener('devicemotion', function (e) {
      var a = e.accelerationIncludingGravity;
      if (!a || a.x === null || a.y === null || a.z === null) return;
      var angle = (screen.orientation && typeof screen.orientation.angle === 'number')
        ? screen.orientation.angle : (window.orientation || 0);
      var t = angle * Math.PI / 180, c = Math.cos(t), s = Math.sin(t);
      var x = a.x * c - a.y * s, y = a.x * s + a.y * c;
      var g = 9.80665;
      sl.motion = [-x / g, -y / g, -a.z / g];
    });
  }
  if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission !== 'function') listenMotion();

  // ---------------------------------------------------------------- links, vibration
  sl.openLink = function (url) {
    // WebPage.cpp only hands on http, https and mailto links that the game has checked
    if (!/^(https?:|mailto:)/i.test(url)) return false;
    // with noopener the browser answers null even when the tab opened, so nothing is read back
    window.open(url, '_blank', 'noopener,noreferrer');
    return true;
  };
  sl.vibrate = function (ms) {
    if (navigator.vibrate) navigator.vibrate(ms);
  };

  // ---------------------------------------------------------------- the player's files
  // Progress carried to and from a file: a download of the game's text, and a picker whose
  // choice waits here until the game takes it (WebPage.cpp, at the start of a frame).
  sl.downloadText = function (name, text) {
    var url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    sl.downloads = (sl.downloads || 0) + 1;
  };
  sl.picked = null;
  sl.pickTextFile = function () {
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = '.json,application/json';
    input.style.display = 'none';
    input.addEventListener('change', function () {
      var f = input.files && input.files[0];
      input.remove();
      if (!f) return;
      f.text().then(function (t) { sl.picked = { name: f.name, text: t }; },
                    function (e) { console.error('stuntlane: reading the picked file failed', e); });
    });
    document.body.appendChild(input);
    input.click();
  };
  sl.takePicked = function () {
    var p = sl.picked;
    sl.picked = null;
    return p;
  };

  // ---------------------------------------------------------------- for tests and tools
  sl.stateDump = function () {
    if (sl.status !== 'running' || !sl.started) return null;
    return JSON.parse(Module.ccall('sl_web_state_dump', 'string', [], []));
  };
  // The centre of a named UI object in CSS pixels from the page's top left, or null.
  sl.objectPoint = function (name) {
    if (sl.status !== 'running' || !sl.started) return null;
    var out = Module.ccall('sl_web_object_point', 'string', ['string'], [name]);
    if (!out) return null;
    var xy = out.split(',').map(Number), c = Module.canvas, r = c.getBoundingClientRect();
    return { x: r.left + xy[0] * r.width / c.width, y: r.top + r.height - xy[1] * r.height / c.height };
  };
})();
