// The browser side of the web services (linked with --js-library). Every call from C++ returns at
// once; work that the browser does asynchronously (requests, IndexedDB, WebCrypto) leaves its
// result here, and the C++ side collects it when it polls, once per frame, so that every
// completion runs inside the game's frame like on the desktop.

mergeInto(LibraryManager.library, {
  // Emscripten writes this object out as source text, where a Map would become a plain object;
  // the maps are made when the script starts.
  $RunedeepWeb__postset: 'RunedeepWeb.fetches = new Map(); RunedeepWeb.creds.secrets = new Map();',
  $RunedeepWeb: {
    fetches: null,
    nextFetch: 1,
    persist: { state: 0, path: '', error: '', syncing: false, again: false, stamp: 0, flushes: 0,
      journalSeq: 0, flushedSeq: 0 },
    replay: [],
    creds: { state: 0, error: '', db: null, key: null, secrets: null },
    journalPrefix: 'runedeep-journal:',
    copyString: function(text, buf, size) {
      if (size > 0) stringToUTF8(text, buf, size);
      return lengthBytesUTF8(text);
    },
  },

  runedeep_web_origin__deps: ['$RunedeepWeb'],
  runedeep_web_origin: function(buf, size) {
    return RunedeepWeb.copyString(String(location.origin), buf, size);
  },

  // ---- HTTP through the browser's Fetch API ----
  // Redirects are not followed ("manual" hands back an opaque answer, which counts as an error),
  // no cookies or referrer go along, nothing is cached, and the answer is read in chunks so
  // that an oversized one is cut off instead of filling the memory.
  runedeep_fetch_start__deps: ['$RunedeepWeb'],
  runedeep_fetch_start: function(methodPtr, urlPtr, bodyPtr, bodyLen, timeoutMs, maxBytes) {
    var method = UTF8ToString(methodPtr);
    var url = UTF8ToString(urlPtr);
    var id = RunedeepWeb.nextFetch++;
    var entry = { done: false, status: 0, body: null, error: '', controller: new AbortController() };
    RunedeepWeb.fetches.set(id, entry);
    var finish = function(status, body, error) {
      if (entry.done) return;
      entry.done = true;
      entry.status = status;
      entry.body = body;
      entry.error = error;
      clearTimeout(entry.timer);
    };
    entry.timer = setTimeout(function() {
      finish(0, null, 'no complete answer within ' + timeoutMs + ' ms');
      entry.controller.abort();
    }, timeoutMs);
    var init = { method: method, redirect: 'manual', credentials: 'omit', cache: 'no-store',
      referrerPolicy: 'no-referrer', signal: entry.controller.signal };
    if (method === 'POST') {
      init.body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLen);
      init.headers = { 'Content-Type': 'application/x-www-form-urlencoded' };
    }
    fetch(url, init).then(function(response) {
      if (response.type === 'opaqueredirect' || (response.status >= 300 && response.status < 400)) {
        finish(response.status, null, 'the server answered with a redirect, which is not followed');
        entry.controller.abort();
        return;
      }
      var chunks = [];
      var total = 0;
      var reader = response.body ? response.body.getReader() : null;
      var pump = function() {
        if (!reader) return Promise.resolve();
        return reader.read().then(function(part) {
          if (part.done || entry.done) return;
          total += part.value.length;
          if (total > maxBytes) {
            finish(response.status, null, 'the answer is larger than ' + maxBytes + ' bytes');
            entry.controller.abort();
            return;
          }
          chunks.push(part.value);
          return pump();
        });
      };
      return pump().then(function() {
        var body = new Uint8Array(total);
        var at = 0;
        chunks.forEach(function(c) { body.set(c, at); at += c.length; });
        finish(response.status, body, '');
      });
    }).catch(function(e) {
      finish(0, null, 'the request failed: ' + (e && e.message ? e.message : String(e)));
    });
    return id;
  },

  // 0 while in flight, 1 when finished, -1 for an unknown request.
  runedeep_fetch_state__deps: ['$RunedeepWeb'],
  runedeep_fetch_state: function(id) {
    var entry = RunedeepWeb.fetches.get(id);
    return entry ? (entry.done ? 1 : 0) : -1;
  },
  runedeep_fetch_status__deps: ['$RunedeepWeb'],
  runedeep_fetch_status: function(id) {
    var entry = RunedeepWeb.fetches.get(id);
    return entry ? entry.status : 0;
  },
  runedeep_fetch_body_size__deps: ['$RunedeepWeb'],
  runedeep_fetch_body_size: function(id) {
    var entry = RunedeepWeb.fetches.get(id);
    return entry && entry.body ? entry.body.length : 0;
  },
  runedeep_fetch_copy_body__deps: ['$RunedeepWeb'],
  runedeep_fetch_copy_body: function(id, buf) {
    var entry = RunedeepWeb.fetches.get(id);
    if (entry && entry.body) HEAPU8.set(entry.body, buf);
  },
  runedeep_fetch_error__deps: ['$RunedeepWeb'],
  runedeep_fetch_error: function(id, buf, size) {
    var entry = RunedeepWeb.fetches.get(id);
    return RunedeepWeb.copyString(entry ? entry.error : 'unknown request', buf, size);
  },
  // Forgets a request; one still in flight is aborted.
  runedeep_fetch_release__deps: ['$RunedeepWeb'],
  runedeep_fetch_release: function(id) {
    var entry = RunedeepWeb.fetches.get(id);
    if (!entry) return;
    if (!entry.done) {
      entry.done = true;
      clearTimeout(entry.timer);
      entry.controller.abort();
    }
    RunedeepWeb.fetches.delete(id);
  },

  // ---- Files kept in IndexedDB (IDBFS), with a synchronous journal ----
  // IDBFS writes to IndexedDB asynchronously, so a tab closed right after a save could lose it.
  // Each change is therefore also written to localStorage, which the browser keeps as soon as
  // the call returns, and the journal entries are dropped once a flush that includes them has
  // committed. At the next start the journal is replayed over the files.
  runedeep_persist_mount__deps: ['$RunedeepWeb', '$FS', '$IDBFS', 'runedeep_persist_flush'],
  runedeep_persist_mount: function(pathPtr) {
    var p = RunedeepWeb.persist;
    if (p.state !== 0) return;
    p.path = UTF8ToString(pathPtr);
    try {
      FS.mkdirTree(p.path);
      FS.mount(IDBFS, {}, p.path);
    } catch (e) {
      p.state = 2;
      p.error = 'cannot mount ' + p.path + ': ' + e;
      return;
    }
    p.state = 3;
    var load = function() {
      FS.syncfs(true, function(err) {
        if (err) {
          p.state = 2;
          p.error = 'cannot read ' + p.path + ' from IndexedDB: ' + err;
          return;
        }
        p.state = 1;
      });
    };
    // Two tabs would each write their own copy over the other's: only one may hold the folder.
    // The lock is held until the page goes away.
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request('runedeep:' + p.path, { ifAvailable: true }, function(lock) {
        if (!lock) {
          p.state = 2;
          p.error = 'the game is already open in another tab of this browser';
          return;
        }
        load();
        return new Promise(function() {});
      });
    } else {
      load();
    }
    // Leaving the page starts one more flush; the journal covers it if it cannot finish.
    var leave = function() { if (p.state === 1) _runedeep_persist_flush(); };
    addEventListener('pagehide', leave);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') leave();
    });
  },
  // 0 not mounted, 3 loading, 1 ready, 2 failed (see runedeep_persist_error).
  runedeep_persist_state__deps: ['$RunedeepWeb'],
  runedeep_persist_state: function() { return RunedeepWeb.persist.state; },
  runedeep_persist_error__deps: ['$RunedeepWeb'],
  runedeep_persist_error: function(buf, size) {
    return RunedeepWeb.copyString(RunedeepWeb.persist.error, buf, size);
  },
  // Writes the files to IndexedDB. One flush at a time: a request during a flush runs another
  // right after it. Every file gets a fresh, strictly rising time stamp first, because IDBFS
  // copies only files whose stamp changed and two saves can fall in one millisecond.
  runedeep_persist_flush__deps: ['$RunedeepWeb', '$FS', '$PATH', 'runedeep_journal_trim'],
  runedeep_persist_flush: function() {
    var p = RunedeepWeb.persist;
    if (p.state !== 1) return;
    if (p.syncing) {
      p.again = true;
      return;
    }
    p.syncing = true;
    var coveredSeq = p.journalSeq;
    try {
      var stamp = Math.max(Date.now(), p.stamp + 1);
      p.stamp = stamp;
      var walk = function(dir) {
        FS.readdir(dir).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var path = PATH.join2(dir, name);
          var st = FS.stat(path);
          if (FS.isDir(st.mode)) walk(path);
          else FS.utime(path, stamp, stamp);
        });
      };
      walk(p.path);
    } catch (e) {
      p.error = 'cannot prepare the flush of ' + p.path + ': ' + e;
    }
    FS.syncfs(false, function(err) {
      p.syncing = false;
      if (err) {
        p.error = 'cannot write ' + p.path + ' to IndexedDB: ' + err;
      } else {
        p.flushes++;
        p.flushedSeq = Math.max(p.flushedSeq, coveredSeq);
        _runedeep_journal_trim();
      }
      if (p.again) {
        p.again = false;
        _runedeep_persist_flush();
      }
    });
  },
  // Whether a flush is running or waiting; for tests that must know the files are written.
  runedeep_persist_busy__deps: ['$RunedeepWeb'],
  runedeep_persist_busy: function() {
    var p = RunedeepWeb.persist;
    return p.syncing || p.again ? 1 : 0;
  },
  runedeep_persist_flushes__deps: ['$RunedeepWeb'],
  runedeep_persist_flushes: function() { return RunedeepWeb.persist.flushes; },

  // The journal: "runedeep-journal:<store>:<key>" = {seq, op, value}, op "set" or "delete". Only
  // the latest change of each key is kept (changes of different keys do not depend on each other),
  // so the journal never grows past one entry per key. Returns 0 when localStorage refuses (full
  // or turned off): then only the flush protects the change.
  runedeep_journal_add__deps: ['$RunedeepWeb'],
  runedeep_journal_add: function(storePtr, op, keyPtr, valuePtr, valueLen) {
    var p = RunedeepWeb.persist;
    var record = { seq: ++p.journalSeq, op: op === 1 ? 'set' : 'delete',
      value: op === 1 ? UTF8ToString(valuePtr, valueLen) : '' };
    try {
      localStorage.setItem(RunedeepWeb.journalPrefix + UTF8ToString(storePtr) + ':' + UTF8ToString(keyPtr),
        JSON.stringify(record));
      return 1;
    } catch (e) {
      p.error = 'cannot write the save journal: ' + e;
      return 0;
    }
  },
  // Drops the entries that a committed flush included.
  runedeep_journal_trim__deps: ['$RunedeepWeb'],
  runedeep_journal_trim: function() {
    var p = RunedeepWeb.persist;
    try {
      var drop = [];
      for (var i = 0; i < localStorage.length; i++) {
        var name = localStorage.key(i);
        if (name && name.indexOf(RunedeepWeb.journalPrefix) === 0) {
          var record = JSON.parse(localStorage.getItem(name));
          if (!record || !(record.seq > p.flushedSeq)) drop.push(name);
        }
      }
      drop.forEach(function(name) { localStorage.removeItem(name); });
    } catch (e) {
    }
  },
  // Reads the journal of a store, left by an earlier page, for C++ to replay. Its entries stay
  // in localStorage until a flush after the replay has committed; new changes number after them.
  runedeep_journal_load__deps: ['$RunedeepWeb'],
  runedeep_journal_load: function(storePtr) {
    var p = RunedeepWeb.persist;
    var prefix = RunedeepWeb.journalPrefix + UTF8ToString(storePtr) + ':';
    var list = [];
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var name = localStorage.key(i);
        if (name && name.indexOf(prefix) === 0) {
          var record = null;
          try { record = JSON.parse(localStorage.getItem(name)); } catch (e) {}
          list.push({ key: name.substring(prefix.length), record: record });
        }
      }
    } catch (e) {
      p.error = 'cannot read the save journal: ' + e;
    }
    list.forEach(function(item) {
      if (item.record && typeof item.record.seq === 'number')
        p.journalSeq = Math.max(p.journalSeq, item.record.seq);
    });
    RunedeepWeb.replay = list;
    return list.length;
  },
  // Entry i of the loaded journal. Part 0 answers 1 for set, 2 for delete, 0 for a damaged entry;
  // part 1 copies the key, part 2 the value.
  runedeep_journal_entry__deps: ['$RunedeepWeb'],
  runedeep_journal_entry: function(i, part, buf, size) {
    var item = RunedeepWeb.replay[i];
    var r = item && item.record;
    var valid = r && typeof r.value === 'string' && (r.op === 'set' || r.op === 'delete');
    if (part === 0) return valid ? (r.op === 'set' ? 1 : 2) : 0;
    return RunedeepWeb.copyString(part === 1 ? item.key : valid ? r.value : '', buf, size);
  },

  // ---- Credentials: encrypted under a key the page cannot read out ----
  // The key is a WebCrypto AES-GCM key made non-extractable and kept in IndexedDB; only the
  // cipher text of each secret is stored beside it. The secrets are decrypted once at start,
  // so that look-ups answer at once.
  runedeep_credentials_open__deps: ['$RunedeepWeb'],
  runedeep_credentials_open: function(namePtr) {
    var c = RunedeepWeb.creds;
    if (c.state !== 0) return;
    var fail = function(why) { c.state = 2; c.error = why; };
    if (typeof crypto === 'undefined' || !crypto.subtle || typeof indexedDB === 'undefined') {
      fail('this page has no WebCrypto or IndexedDB (it needs HTTPS or a loopback address)');
      return;
    }
    c.state = 3;
    var req;
    try {
      req = indexedDB.open(UTF8ToString(namePtr), 1);
    } catch (e) {
      fail('cannot open the credential database: ' + e);
      return;
    }
    req.onupgradeneeded = function() {
      req.result.createObjectStore('keys');
      req.result.createObjectStore('secrets');
    };
    req.onerror = function() { fail('cannot open the credential database: ' + req.error); };
    req.onsuccess = function() {
      c.db = req.result;
      var tx = c.db.transaction(['keys'], 'readonly');
      var get = tx.objectStore('keys').get('device');
      get.onerror = function() { fail('cannot read the credential key: ' + get.error); };
      get.onsuccess = function() {
        var ready = function(key) {
          c.key = key;
          var all = c.db.transaction(['secrets'], 'readonly').objectStore('secrets');
          var names = all.getAllKeys();
          var values = all.getAll();
          values.onerror = function() { fail('cannot read the stored credentials: ' + values.error); };
          values.onsuccess = function() {
            var pending = values.result.map(function(v, i) {
              return crypto.subtle.decrypt({ name: 'AES-GCM', iv: v.iv }, key, v.data).then(function(plain) {
                c.secrets.set(names.result[i], new TextDecoder().decode(plain));
              }, function() {
                // A secret that no longer decrypts (another key) is simply not there.
              });
            });
            Promise.all(pending).then(function() { c.state = 1; });
          };
        };
        if (get.result) {
          ready(get.result);
          return;
        }
        crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']).then(
          function(key) {
            var put = c.db.transaction(['keys'], 'readwrite').objectStore('keys').put(key, 'device');
            put.onerror = function() { fail('cannot keep the credential key: ' + put.error); };
            put.onsuccess = function() { ready(key); };
          }, function(e) { fail('cannot make the credential key: ' + e); });
      };
    };
  },
  // 0 not opened, 3 opening, 1 ready, 2 failed.
  runedeep_credentials_state__deps: ['$RunedeepWeb'],
  runedeep_credentials_state: function() { return RunedeepWeb.creds.state; },
  runedeep_credentials_error__deps: ['$RunedeepWeb'],
  runedeep_credentials_error: function(buf, size) {
    return RunedeepWeb.copyString(RunedeepWeb.creds.error, buf, size);
  },
  // The secret's length in bytes (copied when it fits), or -1 when there is none.
  runedeep_credentials_lookup__deps: ['$RunedeepWeb'],
  runedeep_credentials_lookup: function(accountPtr, buf, size) {
    var c = RunedeepWeb.creds;
    var account = UTF8ToString(accountPtr);
    if (c.state !== 1 || !c.secrets.has(account)) return -1;
    return RunedeepWeb.copyString(c.secrets.get(account), buf, size);
  },
  runedeep_credentials_store__deps: ['$RunedeepWeb'],
  runedeep_credentials_store: function(accountPtr, secretPtr, secretLen) {
    var c = RunedeepWeb.creds;
    if (c.state !== 1) return 0;
    var account = UTF8ToString(accountPtr);
    var secret = UTF8ToString(secretPtr, secretLen);
    c.secrets.set(account, secret);
    var iv = crypto.getRandomValues(new Uint8Array(12));
    crypto.subtle.encrypt({ name: 'AES-GCM', iv: iv }, c.key, new TextEncoder().encode(secret)).then(
      function(data) {
        if (c.secrets.get(account) !== secret) return;
        var put = c.db.transaction(['secrets'], 'readwrite').objectStore('secrets').put(
          { iv: iv, data: data }, account);
        put.onerror = function() { c.error = 'cannot store a credential: ' + put.error; };
      }, function(e) { c.error = 'cannot encrypt a credential: ' + e; });
    return 1;
  },
  runedeep_credentials_remove__deps: ['$RunedeepWeb'],
  runedeep_credentials_remove: function(accountPtr) {
    var c = RunedeepWeb.creds;
    var account = UTF8ToString(accountPtr);
    c.secrets.delete(account);
    if (c.db) c.db.transaction(['secrets'], 'readwrite').objectStore('secrets').delete(account);
  },

  // ---- Addresses in a new tab ----
  // The tab is opened empty and cut off from this page before it is sent anywhere, so the
  // opened page cannot reach back into the game. Returns 0 when the browser blocked the tab.
  runedeep_open_tab: function(urlPtr) {
    var url = UTF8ToString(urlPtr);
    var tab = window.open('', '_blank');
    if (!tab) return 0;
    tab.opener = null;
    tab.location.href = url;
    return 1;
  },
});
