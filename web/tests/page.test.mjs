// The page played in a real browser, from the start screen to the farewell, reading the
// console's cells back from the page and every cue it starts.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { after, before, test } from "node:test";

import {
  PAGE_DIR,
  cueNames,
  openGame,
  press,
  record,
  screenRows,
  screenText,
  sleep,
  settled,
  startBrowser,
  typeLine,
    waitForQuestion,
} from "./game.mjs";

const MENU = " Please press the number of the sound player program to try";
const INSTRUCTIONS = " Would you like to read the instructions ( Y or N )";
const QUIT = " Press y to leave this game or n not to";
const PARTING = ["bap", "horn", "horn2", "badcool", "pay", "bell", "getload"];

// A cue's length as its WAV file says: the data chunk over the bytes of a second.
function wavSeconds(name) {
  const bytes = readFileSync(resolve(PAGE_DIR, "sounds", `${name}.wav`));
  const byteRate = bytes.readUInt32LE(28);
  let at = 12;
  while (at + 8 <= bytes.length) {
    const size = bytes.readUInt32LE(at + 4);
    if (bytes.toString("latin1", at, at + 4) === "data") return size / byteRate;
    at += 8 + size + (size & 1);
  }
  throw new Error(`${name}.wav has no data`);
}

let session;
before(async () => {
  session = await startBrowser();
});
after(async () => {
  await session?.close();
});

// Start the game and answer the player dialog with `player`, yes.
async function startWithPlayer(page, player = "3") {
  await page.keyboard.press("Enter");
  await waitForQuestion(page, MENU);
  await press(page, player);
  await waitForQuestion(page, " Press y to use this sound player");
  await press(page, "y");
  await waitForQuestion(page, INSTRUCTIONS);
}

test("the start screen waits for a key, then the title is drawn and its cue played", async () => {
  const { page, context, problems } = await openGame(session);
  assert.match(await screenText(page), /Press a key or tap to start/);
  // Its message stands in the middle of the whole 80 x 25 console, not of a console shrunk to it.
  const message = await screenRows(page);
  for (const row of message.filter((line) => line.trim() !== "")) {
    assert.equal([...row].length, 80);
    const left = row.length - row.trimStart().length;
    const right = row.length - row.trimEnd().length;
    assert.ok(Math.abs(left - right) <= 1, `off the middle: "${row}"`);
  }
  await sleep(500);
  assert.equal((await record(page)).titleAt, 0, "the title waited for the first key");
  assert.deepEqual(await cueNames(page), []);

  await page.keyboard.press("Enter");
  // At ?D=1 the title stands for a few hundredths of a second before the player dialog clears
  // it, so the console is read in the page on the change that draws it, not some time after.
  const drawn = await page.waitForFunction(() => {
    const text = document.getElementById("console").textContent;
    return text.includes("\u2554\u2550") && text;
  }, { polling: "mutation" });
  const rows = (await drawn.jsonValue()).split("\n");
  assert.ok((await record(page)).titleAt > 0, "the page saw the title drawn");
  assert.equal(rows.length, 25);
  for (const row of rows) assert.equal([...row].length, 80);
  assert.equal(rows[1].slice(36, 44), " Rigwain");
  assert.equal(rows[3], `\u2554${"\u2550".repeat(78)}\u2557`);
  assert.equal(rows[14], `\u255a${"\u2550".repeat(37)}\u2557  \u2554${"\u2550".repeat(37)}\u255d`);
  assert.equal(rows[15].slice(30, 50), "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255dby\u255a\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557");

  // No rigwain.cfg yet: the player dialog, and the three test cues through the page.
  await waitForQuestion(page, MENU);
  await press(page, "2");
  await waitForQuestion(page, " Press y to use this sound player");
  assert.deepEqual(await cueNames(page), ["b19a", "horn", "cbb"]);
  await press(page, "y");
  await waitForQuestion(page, INSTRUCTIONS);
  const { cues } = await record(page);
  assert.deepEqual(cues.map((cue) => cue.name), ["b19a", "horn", "cbb", "ttl"]);
  for (const cue of cues) {
    assert.ok(Math.abs(cue.seconds - wavSeconds(cue.name)) < 0.01, `${cue.name} at its length`);
    // Played by Web Audio to its end, not cut short by the page's own timer.
    assert.ok(cue.heard, `${cue.name} played to its end`);
    assert.ok(cue.endedAt - cue.at >= cue.seconds * 1000 - 50, `${cue.name} took its length`);
  }
  // Each cue is heard to its end before the next begins.
  for (let i = 1; i < cues.length; i++) {
    assert.ok(cues[i].at - cues[i - 1].at >= cues[i - 1].seconds * 1000 - 50,
      `${cues[i].name} waited for ${cues[i - 1].name}`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("the player chosen in the dialog is kept across a reload", async () => {
  const { page, context, problems } = await openGame(session);
  await startWithPlayer(page, "3");
  const kept = await page.evaluate(() => localStorage.getItem("rigwain:rigwain.cfg"));
  assert.equal(kept, "playwav -b332255 -v30 -k\r\n");

  await page.reload({ waitUntil: "load" });
  await page.keyboard.press("Enter");
  await waitForQuestion(page, INSTRUCTIONS);
  assert.deepEqual(await cueNames(page), ["ttl"], "no dialog and no test cues the second time");
  assert.ok(!(await screenText(page)).includes(MENU));

  // F1 and its twin ";" replay the test cues in the dialog; any other key shows the menu again.
  await page.evaluate(() => localStorage.clear());
  await page.reload({ waitUntil: "load" });
  await page.keyboard.press("Enter");
  await waitForQuestion(page, MENU);
  await press(page, "1");
  await waitForQuestion(page, " Press y to use this sound player");
  await press(page, "F1");
  await waitForQuestion(page, " Press y to use this sound player");
  await press(page, ";");
  await waitForQuestion(page, " Press y to use this sound player");
  assert.deepEqual(await cueNames(page), Array(3).fill(["b19a", "horn", "cbb"]).flat());
  await press(page, "n");
  await settled(page);
  assert.ok(!(await screenText(page)).includes(" Press y to use this sound player"));
  assert.match(await screenText(page), new RegExp(MENU));
  assert.deepEqual(problems, []);
  await context.close();
});

test("where the browser keeps nothing, the chosen player still plays this game", async () => {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  // Storage switched off or full: every write refused, as a private window may do.
  await page.evaluateOnNewDocument(() => {
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
  });
  await page.goto(session.server.url + "?D=1", { waitUntil: "load" });
  await startWithPlayer(page, "1");
  const rows = await screenRows(page);
  assert.equal(rows[19].trimEnd(),
    " Could not save rigwain.cfg: the player is used for this game only.");
  assert.deepEqual(await cueNames(page), ["b19a", "horn", "cbb", "ttl"]);
  await context.close();
});

test("the instructions open with y, F1 shows a page again and the notes follow", async () => {
  const { page, context, problems } = await openGame(session);
  await startWithPlayer(page);
  // Alt with y is one extended key that no question takes; Ctrl with a key is the browser's.
  await page.keyboard.down("Alt");
  await press(page, "y");
  await page.keyboard.up("Alt");
  const { keysRead } = await record(page);
  await page.keyboard.down("Control");
  await page.keyboard.press("y");
  await page.keyboard.up("Control");
  await sleep(200);
  assert.equal((await record(page)).keysRead, keysRead, "Ctrl-Y never reached the game");
  await waitForQuestion(page, INSTRUCTIONS);
  await press(page, "y");
  const first = await settled(page);
  assert.ok(!first.includes(INSTRUCTIONS), "y opened the instructions");
  await press(page, "F1");
  assert.equal(await settled(page), first, "F1 shows the same page again");
  // Every other key goes on, through the nine pages to the notes served beside the page.
  const notes = readFileSync(resolve(PAGE_DIR, "rigwain.txt"), "utf8").split("\n")[0].trim();
  let shown = first;
  for (let turn = 0; turn < 12 && !shown.includes(notes); turn++) {
    await press(page, "Space");
    shown = await settled(page);
  }
  assert.ok(shown.includes(notes), `the notes' first line "${notes}" was shown`);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the setup takes a typed weight, Backspace taking back a digit", async () => {
  const { page, context, problems } = await openGame(session);
  await startWithPlayer(page);
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
  await press(page, "2");
  await waitForQuestion(page, " How many pounds will you carry");
  await press(page, ..."3900", "Backspace", "Backspace");
  await settled(page);
  assert.match((await screenRows(page))[12], /\? 39 *$/);
  const cursor = (await record(page)).cursor;
  assert.deepEqual([cursor.row, cursor.col], [13, 65], "the cursor follows the echo");
  await press(page, ..."000");
  assert.match((await screenRows(page))[12], /\(40,000 is the legal limit\) \? 39000 *$/);
  await press(page, "Enter");
  await waitForQuestion(page, "Do you want replacements ( Y or N )?");
  assert.deepEqual(problems, []);
  await context.close();
});

test("on the road to a truck stop, Esc then y at its question ends with the farewell", async () => {
  const { page, context, problems } = await openGame(session);
  await startWithPlayer(page);
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
  await press(page, "3");
  await waitForQuestion(page, " How many pounds will you carry");
  await typeLine(page, "38000");
  await waitForQuestion(page, "Do you want replacements ( Y or N )?");
  await press(page, "n");
  await waitForQuestion(page, "Which route do you choose ( N, M or S )");
  await press(page, "m");
  // Every fourth hour a truck stop is offered; the hours before it ask only the speed.
  let hours = 0;
  for (;;) {
    const screen = await settled(page);
    if (screen.includes("Do you want to stop ( Y or N ) ? ")) break;
    assert.match(screen, / How fast do you wish to go/);
    assert.ok(++hours <= 4, "a truck stop within four hours");
    await typeLine(page, "50");
  }
  const before = (await cueNames(page)).length;
  await press(page, "Escape");
  await waitForQuestion(page, QUIT);
  assert.equal((await screenRows(page))[21].slice(9, 9 + QUIT.length), QUIT);
  await page.keyboard.press("y");
  await page.waitForFunction(() => globalThis.rigwainPage.record.ended, { timeout: 30000 });
  const farewell = (await cueNames(page)).slice(before);
  assert.equal(farewell.length, 3, farewell.join(" "));
  assert.ok(PARTING.includes(farewell[0]) && PARTING.includes(farewell[1]));
  assert.notEqual(farewell[0], farewell[1]);
  assert.equal(farewell[2], "ttl");
  assert.match(await page.$eval("#status", (e) => e.textContent), /game has ended/);
  assert.deepEqual(problems, []);
  await context.close();
});

test("on a touch screen a tap starts the game and the keys under the console answer", async () => {
  const { page, context, problems } = await openGame(session, "?D=1", {
    width: 412, height: 860, isMobile: true, hasTouch: true,
  });
  await page.tap("#console");
  await waitForQuestion(page, MENU);
  assert.ok(await page.$eval("#touch-keys", (keys) => keys.offsetHeight > 0), "the keys show");
  const tap = async (key) => {
    const before = (await record(page)).keysRead;
    await page.tap(`#touch-keys button[data-key="${key}"]`);
    await page.waitForFunction((n) => globalThis.rigwainPage.record.keysRead > n, {}, before);
  };
  await tap("3");
  await waitForQuestion(page, " Press y to use this sound player");
  await tap("y");
  await waitForQuestion(page, INSTRUCTIONS);
  await tap("Escape");
  await waitForQuestion(page, QUIT);
  await tap("n");
  await waitForQuestion(page, INSTRUCTIONS);
  // The console and its keys share the small screen without overlapping.
  const [screen, keys] = await page.$$eval("#screen, #touch-keys",
    (elements) => elements.map((element) => element.getBoundingClientRect().toJSON()));
  assert.ok(screen.right <= 412 && screen.bottom <= keys.top, JSON.stringify({ screen, keys }));
  await page.screenshot({ path: resolve(PAGE_DIR, "..", "web-touch.png") });
  assert.deepEqual(problems, []);
  await context.close();
});

test("the console is scaled to the window in whole-pixel rows", async () => {
  for (const [width, height] of [[1280, 800], [800, 600], [1920, 1080], [700, 900]]) {
    const { page, context } = await openGame(session, "?D=1", { width, height });
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { polling: 10 });
    const look = await page.evaluate(() => {
      const box = document.getElementById("console").getBoundingClientRect();
      const style = getComputedStyle(document.getElementById("console"));
      return { box: box.toJSON(), line: parseFloat(style.lineHeight) };
    });
    const where = `${width} x ${height}: ${JSON.stringify(look)}`;
    assert.ok(look.box.left >= 0 && look.box.right <= width, where);
    assert.ok(look.box.top >= 0 && look.box.bottom <= height, where);
    assert.equal(look.line, Math.round(look.line), where);
    // The window's narrower side is nearly filled.
    assert.ok(look.box.width > width * 0.85 || look.box.height > height * 0.8, where);
    await context.close();
  }
});
