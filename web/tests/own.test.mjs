// The page as a game of its own: its own notes, a word under the console wherever it cannot
// run, a question before a trip is left, a game that holds still while the page is hidden, a
// replay saved for a report that the terminal game plays to the same screen, and a phone held
// either way.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";

import {
  PAGE_DIR,
  choosePlayer,
  cueNames,
  openGame,
  press,
  record,
  screenRows,
  screenText,
  settled,
  sleep,
  startBrowser,
  typeLine,
  waitForQuestion,
} from "./game.mjs";

const MENU = " Please press the number of the sound player program to try";
const INSTRUCTIONS = " Would you like to read the instructions ( Y or N )";
const SPEED = " How fast do you wish to go";
const SHOTS = resolve(PAGE_DIR, "..");

let session;
before(async () => {
  session = await startBrowser();
});
after(async () => {
  await session?.close();
});

const statusText = (page) => page.$eval("#status", (element) => element.textContent);

// A visitor whose browser already keeps a sound player, so the title's cue follows the title.
async function openWithPlayer(query, viewport) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    if (localStorage.getItem("rigwain:rigwain.cfg") === null) {
      localStorage.setItem("rigwain:rigwain.cfg", "wplay\r\n");
    }
  });
  if (viewport) await page.setViewport(viewport);
  await page.goto(session.server.url + query, { waitUntil: "load" });
  return { page, context };
}

// From the instructions question through the trip's setup to the first speed question.
async function driveToTheFirstSpeedQuestion(page) {
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
  await press(page, "1");
  await waitForQuestion(page, " How many pounds will you carry");
  await typeLine(page, "40000");
  await waitForQuestion(page, "Do you want replacements ( Y or N )?");
  await press(page, "n");
  await waitForQuestion(page, "Which route do you choose ( N, M or S )");
  await press(page, "n");
  await waitForQuestion(page, SPEED, 60000);
}

test("the notes after the instructions speak of the page alone, and the credit fits it", async () => {
  const { page, context } = await openWithPlayer("?D=1");
  await page.keyboard.press("Enter");
  await waitForQuestion(page, INSTRUCTIONS);
  const title = await screenText(page);
  await press(page, "y");
  const notesTitle = readFileSync(resolve(PAGE_DIR, "rigwain.txt"), "utf8").split("\n")[0].trim();
  let shown = await settled(page);
  for (let turn = 0; turn < 12 && !shown.includes(notesTitle); turn++) {
    await press(page, "Space");
    shown = await settled(page);
  }
  assert.ok(shown.includes(notesTitle), `the page's notes were shown:\n${shown}`);
  await page.screenshot({ path: resolve(SHOTS, "web-notes.png") });
  // What a terminal player needs is no use here: the page has no command line and no file.
  const terminalWords = /terminal|rigwain\.cfg|\/D\d|config|delete|aplay|command|Unix|folder/i;
  for (const [what, text] of [["the notes", shown], ["the title", title]]) {
    assert.doesNotMatch(text, terminalWords, `${what}:\n${text}`);
  }
  // And it tells what the page offers: its keys, its pace, its sound and its replays.
  for (const words of ["?D=50", "touch", "clear this site's data", "Save a replay"]) {
    assert.ok(shown.includes(words), `the notes tell of ${words}`);
  }
  await context.close();
});

test("a page that cannot load the game says why under the console, and what to do", async () => {
  // Opened from disk: the browser lets it fetch nothing beside it.
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 640 });
  await page.goto(pathToFileURL(resolve(PAGE_DIR, "index.html")).href, { waitUntil: "load" });
  await page.keyboard.press("Enter");
  await sleep(1500);
  const fromDisk = await statusText(page);
  assert.match(fromDisk, /serve this folder with a web server/i);
  assert.ok(fromDisk.includes(`python3 -m http.server --directory ${PAGE_DIR}/ 8000`), fromDisk);
  assert.match(await screenText(page), /must be served by a web server/);
  await page.screenshot({ path: resolve(SHOTS, "web-file.png") });
  await context.close();

  // Served, but the game's own file does not come.
  for (const [file, how] of [["rigwain.wasm", "failed"], ["rigwain.wasm", 404], ["rigwain.js", 404]]) {
    const visit = await session.browser.createBrowserContext();
    const tab = await visit.newPage();
    await tab.setRequestInterception(true);
    tab.on("request", (request) => {
      if (!request.url().endsWith(`/${file}`)) return request.continue();
      return how === "failed" ? request.abort("failed") : request.respond({ status: 404, body: "" });
    });
    await tab.goto(session.server.url, { waitUntil: "load" });
    await tab.keyboard.press("Enter");
    await tab.waitForFunction(
      () => /did not load/.test(document.getElementById("status").textContent), { timeout: 10000 });
    const said = await statusText(tab);
    assert.match(said, new RegExp(`did not load \\(${file.replace(".", "\\.")}\\)`), `${file} ${how}: ${said}`);
    assert.match(said, /reload the page/);
    assert.match(await screenText(tab), /could not be loaded/);
    await visit.close();
  }

  // Slow to come: a key pressed meanwhile is told the game is on its way, and the title follows.
  const visit = await session.browser.createBrowserContext();
  const tab = await visit.newPage();
  await tab.setRequestInterception(true);
  tab.on("request", (request) => {
    if (request.url().endsWith("/rigwain.wasm")) setTimeout(() => request.continue(), 2500);
    else request.continue();
  });
  await tab.goto(session.server.url + "?D=1", { waitUntil: "load" });
  await tab.keyboard.press("Enter");
  await sleep(800);
  assert.equal(await statusText(tab), "Loading the game\u2026");
  await tab.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { timeout: 20000 });
  assert.equal(await statusText(tab), "");
  await visit.close();
});

test("a server that sends the game under another type than application/wasm still starts it", async () => {
  const visit = await session.browser.createBrowserContext();
  const tab = await visit.newPage();
  await tab.setRequestInterception(true);
  const wasm = readFileSync(resolve(PAGE_DIR, "rigwain.wasm"));
  tab.on("request", (request) => {
    if (!request.url().endsWith("/rigwain.wasm")) return request.continue();
    return request.respond({ status: 200, contentType: "application/octet-stream", body: wasm });
  });
  await tab.goto(session.server.url + "?D=1", { waitUntil: "load" });
  await tab.keyboard.press("Enter");
  await waitForQuestion(tab, MENU);
  assert.equal(await statusText(tab), "");
  await visit.close();
});

test("the sound refused by the browser is said, and so is a full storage", async () => {
  // A browser that keeps the page's sound suspended whatever is pressed.
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    AudioContext.prototype.resume = function resume() { return Promise.resolve(); };
    Object.defineProperty(AudioContext.prototype, "state", { get: () => "suspended" });
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
  });
  await page.goto(session.server.url + "?D=1", { waitUntil: "load" });
  await page.keyboard.press("Enter");
  await waitForQuestion(page, MENU);
  await sleep(1700);
  assert.match(await statusText(page), /holding this page's sound back: press a key or tap/);
  await press(page, "1");
  await waitForQuestion(page, " Press y to use this sound player");
  await press(page, "y");
  await waitForQuestion(page, INSTRUCTIONS);
  assert.match(await statusText(page), /keeps nothing for this page .*next visit asks again/);
  await context.close();
});

// Whether leaving the page now would be asked about: the page's own answer to the event.
const wouldAsk = (page) =>
  page.evaluate(() => !window.dispatchEvent(new Event("beforeunload", { cancelable: true })));

test("leaving is asked about from the first speed question to the end, and never else", async () => {
  const { page, context } = await openWithPlayer("?D=1");
  const dialogs = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.type());
    dialog.dismiss();
  });
  assert.equal(await wouldAsk(page), false, "the start screen");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { polling: 10 });
  assert.equal(await wouldAsk(page), false, "the title");
  await waitForQuestion(page, INSTRUCTIONS);
  assert.equal(await wouldAsk(page), false, "the instructions question");
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
  assert.equal(await wouldAsk(page), false, "the trip's setup");
  await press(page, "1");
  await waitForQuestion(page, " How many pounds will you carry");
  await typeLine(page, "40000");
  await waitForQuestion(page, "Do you want replacements ( Y or N )?");
  await press(page, "n");
  await waitForQuestion(page, "Which route do you choose ( N, M or S )");
  await press(page, "n");
  await waitForQuestion(page, SPEED, 60000);
  assert.equal(await wouldAsk(page), true, "the first speed question");

  // A real reload mid-trip: the browser asks, the player stays, and the trip goes on.
  const before = await screenText(page);
  await page.evaluate(() => setTimeout(() => window.location.reload(), 0));
  await sleep(1500);
  assert.deepEqual(dialogs, ["beforeunload"]);
  assert.equal(await screenText(page), before, "the trip is still on the page");
  // Every hour to the truck stop, and at its question too.
  let hours = 0;
  for (;;) {
    await typeLine(page, "50");
    const screen = await settled(page);
    assert.equal(await wouldAsk(page), true, `hour ${hours + 1}`);
    if (screen.includes("Do you want to stop ( Y or N ) ? ")) break;
    assert.ok(++hours <= 4, "a truck stop within four hours");
  }

  // Once the game has ended, nothing is lost: the page goes without asking.
  await press(page, "Escape");
  await waitForQuestion(page, " Press y to leave this game or n not to");
  await page.keyboard.press("y");
  await page.waitForFunction(() => globalThis.rigwainPage.record.ended, { timeout: 60000 });
  assert.equal(await wouldAsk(page), false, "after the game ended");
  await page.evaluate(() => setTimeout(() => window.location.reload(), 0));
  await page.waitForFunction(() => globalThis.rigwainPage.record.startedAt === 0, { timeout: 10000 });
  assert.deepEqual(dialogs, ["beforeunload"], "no second question");
  await context.close();
});

test("a hidden page holds the game still: no pause runs down, no cue starts, no key is taken", async () => {
  const { page, context } = await openWithPlayer("?D=50");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { polling: 5 });
  // A key typed ahead during the title, for the instructions question.
  await page.keyboard.press("n");
  const other = await context.newPage();
  await other.bringToFront();
  const hiddenAt = await page.evaluate(() => {
    globalThis.visibility = [];
    document.addEventListener("visibilitychange", () =>
      globalThis.visibility.push([document.visibilityState, performance.now()]));
    return performance.now();
  });
  assert.equal(await page.evaluate(() => document.visibilityState), "hidden");
  const held = { screen: await screenText(page), ...(await record(page)) };
  await sleep(6000);
  const after6s = { screen: await screenText(page), ...(await record(page)) };
  assert.equal(after6s.screen, held.screen, "the title stays as it was, without its credit line");
  assert.deepEqual(after6s.cues, held.cues, "no cue started");
  assert.equal(after6s.keysRead, held.keysRead, "no key taken");
  assert.equal(held.cues.length, 0);

  await page.bringToFront();
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )", 20000);
  const shown = await record(page);
  const shownAt = (await page.evaluate(() => globalThis.visibility)).find(([state]) => state === "visible")[1];
  assert.deepEqual(shown.cues.map((cue) => cue.name), ["ttl"]);
  // The title's two pauses (6.5 and 1.5 seconds at half pace) take their whole time in view.
  const inView = shown.cues[0].at - shown.titleAt - (shownAt - hiddenAt);
  assert.ok(inView >= 3900, `the title's pauses ran ${inView.toFixed(0)} ms in view`);
  assert.ok(shown.cues[0].at > shownAt, "the title's cue started once the page was seen");
  await other.close();
  await context.close();
});

// The terminal game playing `replay` in tmux, 80 by 25, from a folder of its own with a player
// that plays nothing; its screen once it waits at the end of the replay.
function terminalScreenAtTheEnd(replay, wanted) {
  const game = process.env.RIGWAIN_GAME ?? resolve(PAGE_DIR, "../game/rigwain");
  if (!existsSync(game)) throw new Error(`no terminal game at ${game}: build it first`);
  const folder = mkdtempSync(join(tmpdir(), "rigwain-replay-"));
  copyFileSync(game, join(folder, "rigwain"));
  execFileSync("chmod", ["+x", join(folder, "rigwain")]);
  writeFileSync(join(folder, "rigwain.cfg"), "true\r\n");
  const socket = `rigwain-page-${process.pid}`;
  const tmux = (...args) => execFileSync("tmux", ["-L", socket, "-f", "/dev/null", ...args],
    { encoding: "utf8", cwd: folder });
  try {
    tmux("new-session", "-d", "-s", "main", "-x", "80", "-y", "25",
      `cd ${folder} && env LC_ALL=C.UTF-8 TERM=xterm-256color ./rigwain --replay ${replay}; sleep 600`);
    const deadline = Date.now() + 90000;
    let screen = "";
    while (Date.now() < deadline) {
      screen = tmux("capture-pane", "-p", "-t", "main").split("\n").slice(0, 25)
        .map((row) => row.trimEnd()).join("\n");
      if (screen === wanted) return screen;
      execFileSync("sleep", ["0.2"]);
    }
    return screen;
  } finally {
    try { tmux("kill-server"); } catch { /* gone already */ }
    rmSync(folder, { recursive: true, force: true });
  }
}

test("a replay saved on the page plays in the terminal game to the same screen", async () => {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(session.server.url + "?D=1", { waitUntil: "load" });
  const downloads = mkdtempSync(join(tmpdir(), "rigwain-downloads-"));
  const browserSession = await session.browser.target().createCDPSession();
  await browserSession.send("Browser.setDownloadBehavior",
    { behavior: "allow", downloadPath: downloads, browserContextId: context.id });
  assert.equal(await page.$eval("#report", (element) => element.hidden), true,
    "nothing to save before the game starts");
  // A first visit: the player dialog, the instructions read a page, the setup, two hours.
  await choosePlayer(page, "2");
  await driveToTheFirstSpeedQuestion(page);
  await typeLine(page, "62");
  await waitForQuestion(page, SPEED, 60000);
  await typeLine(page, "58");
  await waitForQuestion(page, SPEED, 60000);
  const onThePage = (await screenRows(page)).map((row) => row.trimEnd()).join("\n");

  await page.click("#save-replay");
  let saved = [];
  for (let i = 0; i < 50 && !saved.length; i++) {
    await sleep(100);
    saved = readdirSync(downloads).filter((name) => name.endsWith(".rwr"));
  }
  assert.equal(saved.length, 1, `one replay downloaded: ${readdirSync(downloads)}`);
  assert.match(saved[0], /^rigwain-\d{4}-\d\d-\d\d-\d{6}\.rwr$/);
  assert.match(await statusText(page), /attach it to your report as it is/);
  const replay = join(downloads, saved[0]);
  const lines = readFileSync(replay, "latin1").split("\n");
  assert.equal(lines[0], "rigwain replay 1");
  assert.equal(lines[1], "tail /D1");
  // The page played on after the save: the console has the keys again.
  assert.equal(await page.evaluate(() => document.activeElement.id), "console");

  const inTheTerminal = terminalScreenAtTheEnd(replay, onThePage);
  assert.equal(inTheTerminal, onThePage, "the terminal shows the page's last screen");
  rmSync(downloads, { recursive: true, force: true });
  await context.close();
});

test("a phone held sideways keeps rows of 12 pixels and its keys; upright, the page fits", async () => {
  // Sideways: the keys beside the console, all of it on the screen.
  for (const [width, height] of [[844, 390], [740, 360], [667, 375]]) {
    const { page, context } = await openWithPlayer("?D=1",
      { width, height, isMobile: true, hasTouch: true });
    await page.tap("#console");
    await waitForQuestion(page, INSTRUCTIONS);
    const look = await page.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
      const keys = [...document.querySelectorAll("#touch-keys button")].map((b) => b.getBoundingClientRect().toJSON());
      return {
        line: parseFloat(getComputedStyle(document.getElementById("console")).lineHeight),
        console: box("#console"),
        keys,
        scrollWidth: document.documentElement.scrollWidth,
      };
    });
    const where = `${width} x ${height}: ${JSON.stringify({ line: look.line, console: look.console })}`;
    assert.ok(look.line >= 12, where);
    assert.ok(look.console.right <= width && look.console.bottom <= height && look.console.left >= 0, where);
    for (const key of look.keys) {
      assert.ok(key.left >= 0 && key.right <= width && key.top >= 0 && key.bottom <= height,
        `${where}: a key at ${JSON.stringify(key)}`);
      assert.ok(key.right <= look.console.left || key.left >= look.console.right ||
        key.top >= look.console.bottom, `${where}: a key over the console`);
    }
    assert.ok(look.scrollWidth <= width, where);
    // The keys still answer.
    const before = (await record(page)).keysRead;
    await page.tap('#touch-keys button[data-key="n"]');
    await page.waitForFunction((n) => globalThis.rigwainPage.record.keysRead > n, {}, before);
    await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
    if (width === 844) await page.screenshot({ path: resolve(SHOTS, "web-phone-sideways.png") });
    await context.close();
  }

  // Upright: never wider than the screen, from the first load and after the first tap.
  for (const [width, height] of [[390, 844], [360, 740], [320, 568]]) {
    const { page, context } = await openWithPlayer("?D=1",
      { width, height, isMobile: true, hasTouch: true });
    const widths = async () => page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      console: document.getElementById("console").getBoundingClientRect().right,
      viewport: window.innerWidth,
    }));
    const first = await widths();
    assert.ok(first.page <= width && first.console <= width && first.viewport === width,
      `${width} x ${height} at first: ${JSON.stringify(first)}`);
    await page.tap("#console");
    await waitForQuestion(page, INSTRUCTIONS);
    const playing = await widths();
    assert.ok(playing.page <= width && playing.console <= width && playing.viewport === width,
      `${width} x ${height} playing: ${JSON.stringify(playing)}`);
    if (width === 360) await page.screenshot({ path: resolve(SHOTS, "web-phone-upright.png") });
    await context.close();
  }
});
