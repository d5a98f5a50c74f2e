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

  // The largest whole-pixel line that lets 25 rows and 80 columns fit the window.
  function fitToWindow() {
    const keysHeight = getComputedStyle(touchKeys).display === "none" ? 0 : touchKeys.offsetHeight;
    const room = {
      width: window.innerWidth - 8,
      height: window.innerHeight - keysHeight - statusElement.offsetHeight - 16 -
        (document.getElementById("captions")?.offsetHeight ?? 0),
    };
    const probe = document.createElement("span");
    probe.textContent = "\u2550".repeat(COLS);
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font-size:100px";
    screenElement.append(probe);
    const widthPerEm = probe.getBoundingClientRect().width / COLS / 100;
    probe.remove();
    const fromWidth = room.width / COLS / widthPerEm;
    const fromHeight = room.height / ROWS / LINE_PER_EM;
    const lineHeight = Math.max(8, Math.floor(Math.min(fromWidth, fromHeight) * LINE_PER_EM));
    const fontSize = lineHeight / LINE_PER_EM;
    consoleElement.style.fontSize = `${fontSize}px`;
    consoleElement.style.lineHeight = `${lineHeight}px`;
    cell = { width: fontSize * widthPerEm, height: lineHeight };
    placeCursor();
  }

  function present(text, row, col, visible, said = "") {
    if (showText(text)) {
      record.changedAt = performance.now();
      requestAnimationFrame(() => { record.paintedAt = performance.now(); });
    }
    if (!record.titleAt && text.includes("\u2554\u2550")) record.titleAt = performance.now();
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
    async captioned(words, play) {
      this.caption(words);
      const shown = captionsElement?.firstChild;
      captionsElement?.classList.remove("ended");
      await play();
      if (captionsElement && captionsElement.firstChild === shown) captionsElement.classList.add("ended");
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
  // playing hands over to the player the moment one is pressed.
  function keyWaiting(seconds) {
    if (keys.length) return Promise.resolve(true);
    return new Promise((resolve) => {
      const timer = setTimeout(() => { keyWatcher = null; resolve(false); }, seconds * 1000);
      keyWatcher = () => { clearTimeout(timer); keyWatcher = null; resolve(true); };
    });
  }

  function nextKey() {
    record.keysRead++;
    if (keys.length) return Promise.resolve(keys.shift());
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
      statusElement.textContent = "";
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

  const sound = {
    context: null,
    cues: new Map(),
    unlock() {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      try {
        this.context = new AudioContext();
        this.context.resume().catch(() => {});
      } catch {
        this.context = null;
      }
    },
    // A browser may still hold the sound back after the first key; any later key lets it go.
    wake() {
      if (this.context && this.context.state === "suspended") this.context.resume().catch(() => {});
    },
    // Each cue's file is fetched the first time it plays and kept for the rest of the visit.
    load(name) {
      if (!this.cues.has(name)) {
        const loading = fetch(`sounds/${encodeURIComponent(name)}.wav`)
          .then((response) => (response.ok ? response.arrayBuffer() : null))
          .then((bytes) => (bytes && this.context ? this.context.decodeAudioData(bytes) : null))
          .catch(() => null);
        this.cues.set(name, loading);
      }
      return this.cues.get(name);
    },
    async play(name) {
      const buffer = await this.load(name);
      // A cue that cannot be had is not heard, and the game goes on.
      if (!buffer) return;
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
      return false;  // full or switched off: the game says so and plays on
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

  // ---- Wiring -------------------------------------------------------------------------------

  globalThis.rigwainPage = {
    present,
    nextKey,
    play: (name, caption) => reader.captioned(caption, () => sound.play(name)),
    commandTail,
    readFile,
    takeFile,
    saveFile,
    awaitStart: () => {
      record.readyAt = performance.now();
      return starter.promise;
    },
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
    onAbort: () => showMessage(["Rigwain could not run in this browser."]),
  };

  showMessage(["Rigwain", "", "Press a key or tap to start"]);
  window.addEventListener("keydown", onKeyDown);
  window.addEventListener("pointerdown", onPointerDown);
  touchKeys.addEventListener("pointerdown", onTouchKey);
  window.addEventListener("dragover", onDragOver);
  window.addEventListener("drop", onDrop);
  replayInput.addEventListener("change", onReplayChosen);
  window.addEventListener("resize", fitToWindow);
  fitToWindow();
  document.fonts.load(`16px "DejaVu Sans Mono Page"`).then(fitToWindow, () => {});
})();
