// The page side of the browser host: it draws the console the game hands it, queues the keys,
// plays the cues and keeps the player's file. The game itself runs in rigwain.wasm and calls in
// through globalThis.rigwainPage; every wait it asks for is a promise it is suspended on.
"use strict";

(() => {
  const ROWS = 25;
  const COLS = 80;
  // DejaVu Sans Mono's own line: ascent and descent over the em. The box strokes reach both,
  // so rows this tall meet.
  const LINE_PER_EM = 1.1641;

  const consoleElement = document.getElementById("console");
  const cursorElement = document.getElementById("cursor");
  const screenElement = document.getElementById("screen");
  const statusElement = document.getElementById("status");
  const touchKeys = document.getElementById("touch-keys");
  const replayElement = document.getElementById("replay");
  const replayInput = document.getElementById("replay-file");
  const reportElement = document.getElementById("report");
  const saveReplayButton = document.getElementById("save-replay");

  // What a test or a curious player can read back: each cue started with its length, when
  // the last key came and the cells last changed, where the cursor is and whether the game is
  // waiting for a key.
  const record = {
    cues: [],
    keyAt: 0,
    changedAt: 0,
    paintedAt: 0,
    startedAt: 0,
    titleAt: 0,
    readyAt: 0,
    cursor: null,
    keysRead: 0,
    waiting: false,
    ended: false,
    refused: "",
    // Each cue's wait for its file: when the game asked for it and when its sound was ready.
    cueWaits: [],
    tripUnderWay: false,
    captions: [],  // each cue's caption as it started
  };

  // ---- The console --------------------------------------------------------------------------

  // One element a row, its line end inside it, so the console is 25 nodes and no more; a blank
  // row is hidden from screen readers, which have nothing to say of it.
  const rowElements = [];
  for (let row = 0; row < ROWS; row++) {
    const span = document.createElement("span");
    span.setAttribute("aria-hidden", "true");
    if (row < ROWS - 1) span.textContent = "\n";
    rowElements.push(span);
    consoleElement.append(span);
  }
  let shownRows = new Array(ROWS).fill("");
  let cell = { width: 0, height: 0 };
  let cursor = { row: 1, col: 1, visible: false };

  function showText(text) {
    const rows = text.split("\n");
    let changed = false;
    for (let row = 0; row < ROWS; row++) {
      const line = rows[row] ?? "";
      if (line !== shownRows[row]) {
        // Only changed rows are touched, so a selection elsewhere on the screen survives.
        rowElements[row].textContent = row < ROWS - 1 ? `${line}\n` : line;
        if (line.trim() === "") {
          rowElements[row].setAttribute("aria-hidden", "true");
        } else {
          rowElements[row].removeAttribute("aria-hidden");
        }
        changed = true;
      }
    }
    shownRows = rows;
    return changed;
  }

  function placeCursor() {
    cursorElement.hidden = !cursor.visible;
    if (!cursor.visible) return;
    const thickness = Math.max(2, Math.round(cell.height / 8));
    cursorElement.style.left = `${(cursor.col - 1) * cell.width}px`;
    cursorElement.style.top = `${cursor.row * cell.height - thickness - 1}px`;
    cursorElement.style.width = `${cell.width}px`;
    cursorElement.style.height = `${thickness}px`;
  }

  // The largest whole-pixel line that lets 25 rows and 80 columns fit the window, beside the
  // touch keys or under them, and over the lines under the console.
  function fitToWindow() {
    const keysShown = getComputedStyle(touchKeys).display !== "none";
    const keysBeside = keysShown && getComputedStyle(document.body).display === "grid";
    const keysHeight = keysShown && !keysBeside ? touchKeys.offsetHeight : 0;
    const keysWidth = keysBeside ? touchKeys.offsetWidth + 6 : 0;
    const captions = document.getElementById("captions");
    const under = keysBeside
      ? [captions, statusElement, replayElement]
      : [captions, statusElement, replayElement, reportElement];
    const linesUnder = under.reduce(
      (sum, element) => sum + (!element || element.hidden ? 0 : element.offsetHeight), 0);
    const room = {
      width: window.innerWidth - keysWidth - (keysBeside ? 4 : 8),
      height: window.innerHeight - keysHeight - linesUnder - (keysBeside ? 8 : 16),
    };
    const probe = document.createElement("span");
    probe.textContent = "\u2550".repeat(COLS);
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font-size:100px";
    screenElement.append(probe);
    const widthPerEm = probe.getBoundingClientRect().width / COLS / 100;
    probe.remove();
    const fromWidth = room.width / COLS / widthPerEm;
    const fromHeight = room.height / ROWS / LINE_PER_EM;
    // However small the screen, the console is never wider than it: no row is cut off.
    const lineHeight = Math.max(4, Math.floor(Math.min(fromWidth, fromHeight) * LINE_PER_EM));
    setLine(lineHeight, widthPerEm);
    // What the arithmetic cannot see (a line that wrapped, a font still on its way) may still
    // push the page past the window: a line less until it fits.
    for (let line = lineHeight - 1; line >= 4 && overflows(); line--) setLine(line, widthPerEm);
  }

  function setLine(lineHeight, widthPerEm) {
    const fontSize = lineHeight / LINE_PER_EM;
    consoleElement.style.fontSize = `${fontSize}px`;
    consoleElement.style.lineHeight = `${lineHeight}px`;
    cell = { width: fontSize * widthPerEm, height: lineHeight };
    placeCursor();
  }

  function overflows() {
    const root = document.documentElement;
    const box = screenElement.getBoundingClientRect();
    return root.scrollWidth > root.clientWidth || box.left < 0 || box.right > root.clientWidth ||
      box.top < 0 || box.bottom > window.innerHeight;
  }

  function present(text, row, col, visible, said = "") {
    if (showText(text)) {
      record.changedAt = performance.now();
      requestAnimationFrame(() => { record.paintedAt = performance.now(); });
    }
    if (!record.titleAt && text.includes("\u2554\u2550")) {
      record.titleAt = performance.now();
      // The game has come and started: from now on the line is the cues'.
      sound.fetchAhead(readStored("rigwain.cfg") === null);
    }
    cursor = { row, col, visible };
    record.cursor = cursor;
    placeCursor();
    reader.say(said);
  }

  // Padded to the whole width, as the game's own rows are: a shorter row would let the console
  // shrink to it and the page centre the console, pushing the text off the middle.
  function centred(line) {
    const left = Math.max(0, Math.floor((COLS - line.length) / 2));
    return (" ".repeat(left) + line).padEnd(COLS);
  }

  function showMessage(lines) {
    const rows = new Array(ROWS).fill("");
    lines.forEach((line, i) => { rows[11 + i] = centred(line); });
    showText(rows.join("\n"));
  }

  // ---- What the page tells the player -------------------------------------------------------

  // One line under the console says what went wrong and what to do; each topic's line replaces
  // the last, and is taken back only while it is still the one shown. A problem that keeps the
  // game from running at all stays, whatever else is said.
  let statusShown = "";
  let statusTopic = "";
  let standingProblem = "";

  function tell(topic, text) {
    if (standingProblem && topic !== "problem") return;
    if (text) {
      statusShown = text;
      statusTopic = topic;
      statusElement.textContent = text;
    } else if (statusTopic === topic && statusElement.textContent === statusShown) {
      statusShown = "";
      statusTopic = "";
      statusElement.textContent = standingProblem;
    }
  }

  function cannotRun(text, consoleLines) {
    standingProblem = text;
    tell("problem", text);
    showMessage(consoleLines);
  }

  // Opened from disk, a page may not fetch its own files: the game cannot load.
  function folderOfThePage() {
    return decodeURIComponent(window.location.pathname.replace(/[^/]*$/, "")) || "/";
  }

  function openedFromDisk() {
    cannotRun(
      "This page was opened as a file, and a browser lets such a page load nothing beside it: " +
        "the game cannot start. Serve this folder with a web server and open the address it " +
        `gives, for example:\npython3 -m http.server --directory ${folderOfThePage()} 8000\n` +
        "then open http://localhost:8000/ in the browser.",
      ["Rigwain", "", "This page must be served by a web server:", "see below how."]);
  }

  function filesDidNotLoad(what) {
    if (window.location.protocol === "file:") {
      openedFromDisk();
      return;
    }
    cannotRun(
      `The game's files did not load (${what}). Check the connection, then reload the page; ` +
        "if it happens again, the site serving the page is missing them.",
      ["Rigwain", "", "The game could not be loaded:", "see below why."]);
  }

  // ---- Held while the page is hidden --------------------------------------------------------

  // A page out of sight holds still, as the terminal game does in a window too small to show
  // it: no pause runs down, no cue starts and no key is taken, so two tabs never play over each
  // other and a trip left in a background tab waits where it was.
  const hold = {
    shownWaiters: [],
    hideWatchers: new Set(),
    get hidden() { return document.visibilityState === "hidden"; },
    // Settles at once while the page is seen, else when it is seen again.
    shown() {
      if (!this.hidden) return Promise.resolve();
      return new Promise((resolve) => this.shownWaiters.push(resolve));
    },
    // Calls `watcher` when the page is hidden; returns what forgets it.
    onHide(watcher) {
      this.hideWatchers.add(watcher);
      return () => this.hideWatchers.delete(watcher);
    },
    changed() {
      if (this.hidden) {
        for (const watcher of [...this.hideWatchers]) watcher();
        this.hideWatchers.clear();
      } else {
        const waiters = this.shownWaiters;
        this.shownWaiters = [];
        for (const wake of waiters) wake();
      }
    },
  };

  // A pause of the game, counted in time the page is in view.
  async function wait(seconds) {
    let left = seconds * 1000;
    while (left > 0) {
      await hold.shown();
      const start = performance.now();
      await new Promise((resolve) => {
        const forgetHide = hold.onHide(() => { clearTimeout(timer); resolve(); });
        const timer = setTimeout(() => { forgetHide(); resolve(); }, left);
      });
      left -= performance.now() - start;
    }
  }

  // ---- Every reader: the live region, the captions, the title -------------------------------

  // At each wait the rows the game wrote since the last one are read out, one paragraph a row,
  // so each question is said once, with its text; the typed keys are not (the screen reader
  // says each key as it is typed). Each wait's rows come as one new block, which a screen
  // reader reads even when the text is the same as the last (the speed question every hour);
  // the oldest blocks go, unread.
  const spokenElement = document.getElementById("spoken");
  const captionsElement = document.getElementById("captions");
  const SPOKEN_KEPT = 4;
  const reader = {
    say(said) {
      if (!said || !spokenElement) return;
      const block = document.createElement("div");
      for (const line of said.split("\n")) {
        const paragraph = document.createElement("p");
        paragraph.textContent = line.trim();
        block.append(paragraph);
      }
      spokenElement.append(block);
      while (spokenElement.childElementCount > SPOKEN_KEPT) spokenElement.firstElementChild.remove();
      // The tab says where the game stands: the last row written is mostly the question asked.
      const last = said.split("\n").pop().trim().replace(/\s+/g, " ");
      if (last) document.title = `Rigwain: ${last.length > 70 ? `${last.slice(0, 69)}\u2026` : last}`;
    },
    // What a cue sounds like, shown from its start, for a player who cannot hear it.
    caption(words) {
      record.captions.push({ words, at: performance.now() });
      if (!captionsElement || !words) return;
      captionsElement.textContent = `[sound: ${words}]`;
    },
    // The caption stays once its cue has ended, dimmed, until the next cue's replaces it.
    // `play` calls its argument as the sound starts: a cue held back while the page is hidden
    // is captioned only once it plays.
    async captioned(words, play) {
      let shown = null;
      await play(() => {
        this.caption(words);
        shown = captionsElement?.firstChild ?? null;
        captionsElement?.classList.remove("ended");
      });
      if (shown && captionsElement.firstChild === shown) captionsElement.classList.add("ended");
    },
  };

  // ---- Keys ---------------------------------------------------------------------------------

  const MOD_SHIFT = 1;
  const MOD_ALT = 2;
  const NAMED_KEYS = new Set([
    "Enter", "Backspace", "Escape", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "F10", "F11", "F12", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End",
    "PageUp", "PageDown", "Insert", "Delete",
  ]);
  // The game hears these, but the browser keeps its own use of them: reload, full screen, the
  // developer's tools. Every Alt combination too, since no question takes one.
  const BROWSER_KEEPS = new Set(["F5", "F11", "F12"]);

  const keys = [];
  let keyWaiter = null;
  let keyWatcher = null;

  function pushKey(name, mods, at = performance.now()) {
    record.keyAt = at;
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      record.waiting = false;
      wake({ name, mods });
    } else {
      keys.push({ name, mods });
      if (keyWatcher) keyWatcher();
    }
  }

  // Whether a key comes within the time, the key left queued for the game to read: a replay
  // playing hands over to the player the moment one is pressed. Only time in view counts.
  async function keyWaiting(seconds) {
    let left = seconds * 1000;
    for (;;) {
      await hold.shown();
      if (keys.length) return true;
      if (left <= 0) return false;
      const start = performance.now();
      await new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          forgetHide();
          keyWatcher = null;
          resolve();
        };
        const timer = setTimeout(done, left);
        const forgetHide = hold.onHide(done);
        keyWatcher = done;
      });
      left -= performance.now() - start;
    }
  }

  // A key typed before the page was hidden waits for the page to be seen again.
  async function nextKey() {
    await hold.shown();
    record.keysRead++;
    if (keys.length) return keys.shift();
    record.waiting = true;
    return new Promise((resolve) => { keyWaiter = resolve; });
  }

  function onKeyDown(event) {
    if (event.isComposing) return;
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    // Ctrl and the system key are the browser's and the desktop's: copy, reload, a new tab.
    if ((event.ctrlKey || event.metaKey) && !altGraph) return;
    const name = event.key;
    if (name.length !== 1 && !NAMED_KEYS.has(name)) return;
    const alt = event.altKey && !altGraph;
    if (!starter.started) {
      if (event.target.closest && event.target.closest("#replay")) return;  // the file picker's
      event.preventDefault();
      starter.start();
      return;
    }
    if (!alt && !BROWSER_KEEPS.has(name)) event.preventDefault();
    sound.wake();
    pushKey(name, (event.shiftKey ? MOD_SHIFT : 0) | (alt ? MOD_ALT : 0), event.timeStamp);
  }

  function onTouchKey(event) {
    const button = event.target.closest("button[data-key]");
    if (!button) return;
    event.preventDefault();
    if (!starter.started) {
      starter.start();
      return;
    }
    sound.wake();
    pushKey(button.dataset.key, 0);
  }

  // ---- The start: browsers keep sound off until the page is touched -------------------------

  const starter = {
    started: false,
    resolve: null,
    promise: null,
    start() {
      if (this.started) return;
      this.started = true;
      record.startedAt = performance.now();
      sound.unlock();
      statusElement.textContent = standingProblem;
      sayWhileLoading();
      replayElement.hidden = true;
      this.resolve();
    },
    // Back to the start screen, ready for a key or another replay.
    again() {
      this.started = false;
      this.promise = new Promise((resolve) => { this.resolve = resolve; });
      replayElement.hidden = false;
    },
  };
  starter.promise = new Promise((resolve) => { starter.resolve = resolve; });

  // ---- A replay opened or dropped on the start screen ---------------------------------------

  // A replay file is anybody's: its bytes go to the game's own reader and nowhere else, and its
  // name is shown only as text.
  const REPLAY_LIMIT = 64 * 1024 * 1024;  // the most the game's reader takes
  let replay = null;

  async function startReplay(file) {
    if (starter.started || !file) return;
    // One byte more than a replay may hold tells the reader it held more.
    const bytes = new Uint8Array(await file.slice(0, REPLAY_LIMIT + 1).arrayBuffer());
    if (starter.started) return;
    replay = { name: file.name, bytes };
    record.refused = "";
    starter.start();
  }

  function onDragOver(event) {
    if (starter.started) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  }

  function onDrop(event) {
    event.preventDefault();  // a dropped file is never opened in place of the page
    if (starter.started) return;
    const file = event.dataTransfer.files[0];
    if (file) startReplay(file).catch(() => refuseReplay(`rigwain: ${file.name} cannot be read`));
  }

  function onReplayChosen() {
    const file = replayInput.files[0];
    replayInput.value = "";
    if (file) startReplay(file).catch(() => refuseReplay(`rigwain: ${file.name} cannot be read`));
  }

  function replaySize() { return replay ? replay.bytes.length : -1; }
  function replayName() { return replay ? replay.name : ""; }
  function takeReplay() {
    const bytes = replay.bytes;
    replay = null;
    return bytes;
  }

  function refuseReplay(line) {
    replay = null;
    record.refused = line;
    showMessage(["Rigwain", "", "Press a key or tap to start"]);
    starter.again();
    statusElement.textContent = line;
  }

  // The replay no longer matches the game: it stops where it is, says why, and the page offers
  // to play again.
  function stopReplay(line) {
    record.refused = line;
    gameOver();
    statusElement.textContent = `${line}. Press a key or tap to play again.`;
    return new Promise(() => {});
  }

  function onPointerDown(event) {
    if (event.pointerType === "touch") {
      document.body.classList.add("touch");
      fitToWindow();
    }
    if (!starter.started && !event.target.closest("button, #replay")) starter.start();
  }

  // ---- Sound --------------------------------------------------------------------------------

  // The cues in the order a game first wants them: the player dialog's three (on a first
  // visit), the title's, the trip setup's, the road's, the truck stop's, the police's, then the
  // rarer sounds of the road.
  const DIALOG_CUES = ["b19a", "horn", "cbb"];
  const CUE_ORDER = [
    "ttl", "load", "bell", "gas", "pay", "chngtire", "start", "rng", "rngww", "gsb", "stp",
    "sir1", "sir2", "sir3", "getload", "spill", "badcool", "bsnore", "snore", "wake", "flt",
    "bull", "bap", "hog", "horse", "b19", "rnghorn1", "rnghorn2", "rnghorn3", "chicken", "dog",
    "lamb", "horn2", "carstop", "gas-can", "ssnore", "skid", "crash",
  ];

  const sound = {
    context: null,
    cues: new Map(),
    ahead: [],
    fetching: false,
    missing: new Set(),
    unlock() {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) {
        tell("sound", "This browser cannot play sound: the game goes on without its cues.");
        return;
      }
      try {
        this.context = new AudioContext();
        this.context.resume().catch(() => {});
        this.context.addEventListener("statechange", () => this.sayIfHeldBack());
        // A browser that refuses the sound keeps the context suspended: the player is told
        // after a moment, and the message goes once the sound plays.
        setTimeout(() => this.sayIfHeldBack(), 1500);
      } catch {
        this.context = null;
        tell("sound", "This browser would not start the page's sound: the game goes on without its cues.");
      }
    },
    sayIfHeldBack() {
      if (!this.context) return;
      const heldBack = this.context.state === "suspended" && !hold.hidden;
      tell("sound", heldBack
        ? "The browser is holding this page's sound back: press a key or tap the page to hear it."
        : "");
    },
    // A browser may still hold the sound back after the first key; any later key lets it go.
    wake() {
      if (this.context && this.context.state === "suspended") this.context.resume().catch(() => {});
    },
    // Each cue's file is fetched once and kept for the rest of the visit.
    load(name) {
      if (!this.cues.has(name)) {
        const loading = fetch(`sounds/${encodeURIComponent(name)}.wav`)
          .then((response) => (response.ok ? response.arrayBuffer() : null))
          .then((bytes) => (bytes && this.context ? this.context.decodeAudioData(bytes) : null))
          .catch(() => null)
          .then((buffer) => {
            if (!buffer && this.context) this.noteMissing(name);
            return buffer;
          });
        this.cues.set(name, loading);
      }
      return this.cues.get(name);
    },
    noteMissing(name) {
      this.missing.add(name);
      const names = [...this.missing];
      const which = names.length > 3 ? `${names.slice(0, 3).join(", ")} and ${names.length - 3} more`
        : names.join(", ");
      tell("cues", `Some of the game's sounds did not load (${which}): the game goes on without ` +
        "them. Reload the page to try again.");
    },
    // Once the game starts, every cue is fetched one after another in the order the game will
    // want them, so that on a slow line each is here before it is played; a cue wanted sooner
    // is fetched at once, out of turn.
    fetchAhead(firstVisit) {
      if (standingProblem) return;
      this.ahead = (firstVisit ? DIALOG_CUES : []).concat(CUE_ORDER, DIALOG_CUES);
      this.fetchNext();
    },
    fetchNext() {
      if (this.fetching) return;
      const name = this.ahead.find((cue) => !this.cues.has(cue));
      if (!name) return;
      this.fetching = true;
      this.load(name).then(() => {
        this.fetching = false;
        this.fetchNext();
      });
    },
    async play(name, started = () => {}) {
      const asked = performance.now();
      const buffer = await this.load(name);
      record.cueWaits.push({ name, ms: performance.now() - asked });
      // A cue that cannot be had is not heard, and the game goes on.
      if (!buffer) return;
      // Out of sight, no cue starts.
      await hold.shown();
      started();
      const cue = { name, seconds: buffer.duration, at: performance.now(), heard: false };
      record.cues.push(cue);
      await new Promise((resolve) => {
        const source = this.context.createBufferSource();
        source.buffer = buffer;
        source.connect(this.context.destination);
        source.onended = () => {
          cue.heard = true;
          resolve();
        };
        source.start();
        // Where the browser holds its sound back, the cue still takes its time; where it plays,
        // the cue's own end is waited for, and a stalled sound device cannot hold the game.
        const spare = this.context.state === "running" ? 5000 : 0;
        setTimeout(resolve, buffer.duration * 1000 + spare);
      });
      cue.endedAt = performance.now();
    },
  };

  // ---- Files --------------------------------------------------------------------------------

  const STORAGE_PREFIX = "rigwain:";
  let takenFile = new Uint8Array(0);

  // Bytes kept in storage as a string of char codes 0 to 255, so any line comes back exact.
  function bytesToStored(bytes) {
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return text;
  }

  function storedToBytes(text) {
    return Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  }

  function readStored(name) {
    try {
      const text = window.localStorage.getItem(STORAGE_PREFIX + name);
      return text === null ? null : storedToBytes(text);
    } catch {
      return null;  // storage switched off: as if never saved
    }
  }

  // At most `limit` bytes of a file beside the page; the rest is never downloaded.
  async function fetchStart(name, limit) {
    const response = await fetch(encodeURIComponent(name), { cache: "no-cache" });
    if (!response.ok || !response.body) return null;
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    while (size < limit) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
    }
    reader.cancel().catch(() => {});
    const bytes = new Uint8Array(Math.min(size, limit));
    let at = 0;
    for (const part of parts) {
      const piece = part.subarray(0, bytes.length - at);
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes;
  }

  async function readFile(name, kept, limit) {
    let bytes = null;
    try {
      bytes = kept ? readStored(name) : await fetchStart(name, limit);
    } catch {
      bytes = null;
    }
    if (!bytes) return -1;
    takenFile = bytes.subarray(0, limit);
    return takenFile.length;
  }

  function takeFile() {
    const bytes = takenFile;
    takenFile = new Uint8Array(0);
    return bytes;
  }

  function saveFile(name, bytes) {
    try {
      window.localStorage.setItem(STORAGE_PREFIX + name, bytesToStored(bytes));
      return true;
    } catch {
      // Full or switched off: the game says so in its own words and plays on; the page says
      // what it means here.
      tell("storage", "This browser keeps nothing for this page (its storage is off or full): " +
        "the sound player you chose holds until the page is closed, and the next visit asks again.");
      return false;
    }
  }

  // ---- The address: /D from ?D=50 -----------------------------------------------------------

  function commandTail() {
    const query = new URLSearchParams(window.location.search);
    const delay = query.get("D") ?? query.get("d");
    return delay === null ? "" : `/D${delay}`;
  }

  // ---- The end ------------------------------------------------------------------------------

  function gameOver() {
    record.ended = true;
    statusElement.textContent = "The game has ended. Press a key or tap to play again.";
    const again = (event) => {
      if (event.type === "keydown" && (event.ctrlKey || event.metaKey || event.altKey)) return;
      window.location.reload();
    };
    window.removeEventListener("keydown", onKeyDown);
    window.addEventListener("keydown", again);
    window.addEventListener("pointerdown", again);
  }

  // ---- Leaving mid-trip --------------------------------------------------------------------

  // A reload, a closed tab or Back would throw the trip away: the browser asks first, from the
  // first speed question until the trip is settled, and never once the game has ended.
  function warnBeforeLeavingATrip(event) {
    if (!record.tripUnderWay || record.ended) return;
    event.preventDefault();
    event.returnValue = "";
  }

  // ---- Loading ------------------------------------------------------------------------------

  async function fetchTheGame(imports) {
    const response = await fetch("rigwain.wasm", { credentials: "same-origin" });
    if (!response.ok) throw new Error(`rigwain.wasm: ${response.status}`);
    try {
      return await WebAssembly.instantiateStreaming(response.clone(), imports);
    } catch {
      return WebAssembly.instantiate(await response.arrayBuffer(), imports);
    }
  }

  // A key pressed before the game has arrived says so, rather than leave a still page.
  function sayWhileLoading() {
    setTimeout(() => {
      if (!record.readyAt && !standingProblem) tell("loading", "Loading the game\u2026");
    }, 300);
  }

  // ---- A replay of the game so far, for a bug report ---------------------------------------


  let recordingPath = "";

  function keepRecording(path) {
    recordingPath = path;
    reportElement.hidden = false;
  }

  function replayFileName() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `rigwain-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.rwr`;
  }

  // The file as the game has written it so far: every seed and key, and the files it read.
  function saveReplay() {
    let bytes;
    try {
      bytes = globalThis.Module.FS.readFile(recordingPath);
    } catch {
      tell("report", "The replay of this game could not be read back; nothing was saved.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = replayFileName();
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    tell("report", `Saved ${link.download} (${bytes.length} bytes) to your downloads: attach it ` +
      "to your report as it is, with a word on what looked wrong. It plays your game again, key " +
      "for key, up to this screen.");
    consoleElement.focus();
  }

  // ---- Wiring -------------------------------------------------------------------------------

  globalThis.rigwainPage = {
    present,
    nextKey,
    play: (name, caption) => reader.captioned(caption, (started) => sound.play(name, started)),
    commandTail,
    readFile,
    takeFile,
    saveFile,
    awaitStart: () => {
      record.readyAt = performance.now();
      tell("loading", "");
      return starter.promise;
    },
    wait,
    tripUnderWay: (underWay) => { record.tripUnderWay = underWay; },
    keepRecording,
    gameOver,
    keyWaiting,
    replaySize,
    replayName,
    takeReplay,
    refuseReplay,
    stopReplay,
    record,
  };

  globalThis.Module = {
    print: () => {},
    printErr: (text) => console.warn(text),
    // The game's own file, fetched here so that a download that fails is told, not lost in
    // the console. A server that sends it under another type than application/wasm gets a
    // second, slower try that does not need the type.
    instantiateWasm: (imports, receive) => {
      fetchTheGame(imports).then((result) => receive(result.instance), () => filesDidNotLoad("rigwain.wasm"));
      return {};
    },
    onAbort: (what) => {
      if (!record.readyAt) {
        filesDidNotLoad("rigwain.wasm");
      } else {
        cannotRun(`Rigwain stopped (${what}). Reload the page to play again.`,
          ["Rigwain could not run in this browser."]);
      }
    },
  };

  showMessage(["Rigwain", "", "Press a key or tap to start"]);
  if (window.location.protocol === "file:") openedFromDisk();
  const gameScript = document.querySelector('script[src="rigwain.js"]');
  if (gameScript) gameScript.addEventListener("error", () => filesDidNotLoad("rigwain.js"));
  document.addEventListener("visibilitychange", () => {
    hold.changed();
    sound.sayIfHeldBack();
  });
  window.addEventListener("beforeunload", warnBeforeLeavingATrip);
  saveReplayButton.addEventListener("click", saveReplay);
  window.addEventListener("keydown", onKeyDown);
  window.addEventListener("pointerdown", onPointerDown);
  touchKeys.addEventListener("pointerdown", onTouchKey);
  window.addEventListener("dragover", onDragOver);
  window.addEventListener("drop", onDrop);
  replayInput.addEventListener("change", onReplayChosen);
  window.addEventListener("resize", fitToWindow);
  // A touch screen gets its keys from the first load, so the console is sized around them
  // at once; a touch on any other screen brings them too.
  if (window.matchMedia("(hover: none) and (pointer: coarse)").matches) {
    document.body.classList.add("touch");
  }
  // A line under the console that comes, goes or grows takes room from it.
  if (window.ResizeObserver) {
    const lines = new ResizeObserver(() => fitToWindow());
    for (const element of [statusElement, replayElement, reportElement]) lines.observe(element);
  }
  fitToWindow();
  document.fonts.load(`16px "DejaVu Sans Mono Page"`).then(fitToWindow, () => {});
})();
