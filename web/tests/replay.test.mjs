// A replay played on the page: a whole trip recorded over the scripted machine by the driver
// the terminal tests use (replays/, remade by the web_trip tool), opened with the start
// screen's file picker or dropped on the page, shows the screens of the recording, one by one,
// and hands the game to the player at its end. A bad file gets the terminal game's own line.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { openGame, record, screenText, settled, startBrowser } from "./game.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const TRIP = resolve(here, "replays/trip.rwr");
const LOOKS = JSON.parse(readFileSync(resolve(here, "replays/trip.screens.json"), "utf8")).looks;

let session;
before(async () => {
  session = await startBrowser({ shortCues: true });
});
after(async () => {
  await session?.close();
});

// Every screen the console shows from now on, as rows without their trailing blanks.
async function watchScreens(page) {
  await page.evaluate(() => {
    const consoleElement = document.getElementById("console");
    globalThis.seenScreens = [consoleElement.textContent];
    new MutationObserver(() => globalThis.seenScreens.push(consoleElement.textContent)).observe(
      consoleElement, { childList: true, characterData: true, subtree: true });
  });
}

const trimmed = (text) => text.split("\n").map((row) => row.trimEnd()).join("\n");
const lookText = (look) =>
  Array.from({ length: 25 }, (_, i) => (look.rows[i] ?? "").trimEnd()).join("\n");

// Each look of the recording among the screens the page showed, in the recording's order.
async function assertScreensOfTheRecording(page) {
  const seen = (await page.evaluate(() => globalThis.seenScreens)).map(trimmed);
  let at = 0;
  LOOKS.forEach((look, i) => {
    const wanted = lookText(look);
    while (at < seen.length && seen[at] !== wanted) at++;
    assert.ok(at < seen.length, `the recording's screen ${i + 1} of ${LOOKS.length} never showed:\n${wanted}`);
  });
}

// The replay's end: the game waits for the player at the recording's last screen.
async function waitForHandOver(page) {
  const last = lookText(LOOKS[LOOKS.length - 1]);
  await page.waitForFunction(
    (wanted) =>
      globalThis.rigwainPage.record.waiting &&
      document.getElementById("console").textContent.split("\n").map((r) => r.trimEnd())
        .join("\n") === wanted,
    { timeout: 120000, polling: 20 },
    last,
  );
}

// A file dropped on the page as a player drags it from their desktop.
async function drop(page, name, text) {
  await page.evaluate((fileName, fileText) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([fileText], fileName, { type: "text/plain" }));
    document.getElementById("screen").dispatchEvent(
      new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, text);
}

test("a trip opened with the file picker plays the recording's screens to the settlement, then the player plays on", async () => {
  const { page, context, problems } = await openGame(session, "");
  await watchScreens(page);
  const picker = await page.$("#replay-file");
  await picker.uploadFile(TRIP);
  await waitForHandOver(page);
  await assertScreensOfTheRecording(page);
  // The trip's settlement among them, every figure as the recording had it.
  const settlement = LOOKS.find((look) => look.rows.join("\n").includes("Your net profit this trip"));
  assert.ok(settlement, "the recording reaches the settlement");
  assert.ok(
    (await page.evaluate(() => globalThis.seenScreens)).map(trimmed).includes(lookText(settlement)),
  );
  const played = await record(page);
  assert.equal(played.refused, "");
  assert.ok(played.cues.length > 0, "the replay's cues play through the page");
  assert.equal(await page.$eval("#replay", (element) => element.hidden), true);
  // The file has ended: the keyboard plays, and a key answers the question on the screen.
  const before = await screenText(page);
  await page.keyboard.press("n");
  await page.waitForFunction(
    (shown) => document.getElementById("console").textContent !== shown,
    { timeout: 20000, polling: 20 },
    before,
  );
  assert.deepEqual(problems, []);
  await context.close();
});

test("a bad file dropped on the start screen gets the terminal game's line as text, and the page plays on", async () => {
  const { page, context, problems } = await openGame(session, "?D=1");
  const cases = [
    ["<b>odd</b>.rwr", "hello\n", "rigwain: <b>odd</b>.rwr is not a replay file"],
    ["newer.rwr", "rigwain replay 9\ntail /D1\n",
      "rigwain: newer.rwr is a replay of a newer format (version 9); this game plays version 1"],
    ["damaged.rwr", "rigwain replay 1\ntail /D1\nkey zz\n", "rigwain: damaged.rwr line 3 is damaged"],
  ];
  for (const [name, text, line] of cases) {
    await drop(page, name, text);
    await page.waitForFunction(
      (wanted) => document.getElementById("status").textContent === wanted,
      { timeout: 20000, polling: 20 },
      line,
    );
    // Shown as the words it is, never as markup.
    assert.equal(await page.$eval("#status", (element) => element.children.length), 0);
    assert.match(await screenText(page), /Press a key or tap to start/);
    assert.equal(await page.$eval("#replay", (element) => element.hidden), false);
  }
  // The page is still the start screen: a good file dropped now plays, at the address's pace.
  await watchScreens(page);
  await drop(page, "trip.rwr", readFileSync(TRIP, "utf8"));
  await waitForHandOver(page);
  await assertScreensOfTheRecording(page);
  assert.equal((await record(page)).refused, "");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a key pressed while a replay plays at the address's slower pace takes over at once", async () => {
  const { page, context, problems } = await openGame(session, "?D=100");
  await drop(page, "trip.rwr", readFileSync(TRIP, "utf8"));
  // The recording took its first key at the title; at the normal pace, a hundred times the
  // recorded one, the replay is still far from it when the player answers first.
  const keys = JSON.parse(readFileSync(resolve(here, "replays/trip.screens.json"), "utf8")).keys;
  // Pressed once the replay has begun (the title drawn), not while the page is still taking the
  // dropped file: a key then would be the start screen's, and no replay's.
  await page.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { polling: 20 });
  await page.keyboard.press(keys[0]);
  await page.waitForFunction(
    (wanted) =>
      globalThis.rigwainPage.record.waiting &&
      document.getElementById("console").textContent.split("\n").map((r) => r.trimEnd())
        .join("\n") === wanted,
    { timeout: 60000, polling: 20 },
    lookText(LOOKS[1]),
  );
  // The game now waits on the keyboard, not on the replay's next key.
  const { keysRead } = await record(page);
  assert.ok(keysRead >= 2, `the game read ${keysRead} keys from the page`);
  assert.equal((await record(page)).refused, "");
  assert.deepEqual(problems, []);
  await context.close();
});
