// The page for every reader, in a real browser: the live region says each question once as it
// is asked and not the digits typed, the console has a name and no heap of empty nodes, every
// cue's caption shows as it starts, the cursor keeps still for a player who asked for less
// motion, and keyboard focus on the console shows.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  choosePlayer,
  openGame,
  press,
  record,
  sleep,
  startBrowser,
  typeLine,
  waitForQuestion,
} from "./game.mjs";

const MENU = " Please press the number of the sound player program to try";
const INSTRUCTIONS = "Would you like to read the instructions ( Y or N )";
const CARGO = "Which type of cargo do you want ( 1, 2 or 3 )";
const POUNDS = "How many pounds will you carry";

let session;
before(async () => {
  session = await startBrowser();
});
after(async () => {
  await session?.close();
});

// Watches, from the page's start, what the live region is given, when each text first shows on
// the console, and every change of the captions.
async function watchReaders(page) {
  await page.evaluate(() => {
    const seen = { spoken: [], shownAt: {}, captionChanges: [] };
    globalThis.readerSeen = seen;
    const consoleElement = document.getElementById("console");
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node.nodeType === Node.ELEMENT_NODE) {
            seen.spoken.push({ text: node.textContent, at: performance.now() });
          }
        }
      }
    }).observe(document.getElementById("spoken"), { childList: true });
    new MutationObserver(() => {
      seen.captionChanges.push({
        text: document.getElementById("captions").textContent,
        at: performance.now(),
      });
    }).observe(document.getElementById("captions"), { childList: true, characterData: true, subtree: true });
    new MutationObserver(() => {
      const text = consoleElement.textContent;
      for (const wanted of globalThis.readerWatched ?? []) {
        if (!(wanted in seen.shownAt) && text.includes(wanted)) seen.shownAt[wanted] = performance.now();
      }
    }).observe(consoleElement, { childList: true, characterData: true, subtree: true });
  });
}

async function watchFor(page, texts) {
  await page.evaluate((wanted) => { globalThis.readerWatched = wanted; }, texts);
}

async function readerSeen(page) {
  return page.evaluate(() => structuredClone(globalThis.readerSeen));
}

// How often, and how soon after it showed, a text was said.
function saidOf(seen, text) {
  const said = seen.spoken.filter((entry) => entry.text.includes(text));
  return { count: said.length, after: said.length ? said[0].at - seen.shownAt[text] : Infinity };
}

async function runningAnimations(page) {
  return page.evaluate(
    () => document.getAnimations().filter((animation) => animation.playState === "running").length,
  );
}

test("each question is said once within 2 s of its asking, the typed weight is not, and the title follows", async () => {
  const { page, context, problems } = await openGame(session);
  await watchReaders(page);
  await watchFor(page, [INSTRUCTIONS, CARGO, POUNDS]);
  await choosePlayer(page, "3");
  await press(page, "n");
  await waitForQuestion(page, CARGO);
  assert.match(await page.title(), /^Rigwain: Which type of cargo do you want/);
  await press(page, "3");
  await waitForQuestion(page, POUNDS);
  await sleep(300);
  const beforeTyping = (await readerSeen(page)).spoken.length;
  // The weight, a digit at a time as a player types it: each digit shows, nothing is said.
  for (const digit of "3800") {
    await press(page, digit);
    await sleep(150);
  }
  // The blinking cursor of the entry is the page's one animation.
  assert.ok((await runningAnimations(page)) > 0, "the cursor blinks for everyone else");
  const whileTyping = await readerSeen(page);
  assert.equal(whileTyping.spoken.length, beforeTyping, "the typed digits were read out again");
  await typeLine(page, "0");
  await sleep(500);
  const seen = await readerSeen(page);
  for (const question of [INSTRUCTIONS, CARGO, POUNDS]) {
    const said = saidOf(seen, question);
    assert.equal(said.count, 1, `"${question}" said ${said.count} times`);
    // Said in the same task that shows it: the observers hear of both at once, either first.
    assert.ok(said.after > -5 && said.after < 2000, `"${question}" said ${said.after} ms after it showed`);
  }
  // A screen's rows are said together, each its own paragraph, trailing blanks dropped.
  const cargoScreen = seen.spoken.find((entry) => entry.text.includes(CARGO));
  assert.match(cargoScreen.text, /Three types of cargo are available:/);
  assert.equal((await page.$$("#spoken > div")).length <= 4, true, "old blocks are let go");
  assert.deepEqual(problems, []);
  await context.close();
});

test("the console has a name and no empty nodes for a screen reader to walk through", async () => {
  const { page, context } = await openGame(session);
  await page.keyboard.press("Enter");
  await waitForQuestion(page, MENU);
  const client = await page.createCDPSession();
  await client.send("Accessibility.enable");
  const { nodes } = await client.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const named = nodes.find((node) => node.role?.value === "application");
  assert.ok(named, "the console has the role of an application, which takes every key");
  assert.equal(named.name?.value, "Rigwain, the game's 80 by 25 console");
  const description = named.description?.value ?? "";
  assert.match(description, /screen reader/);
  // Every node under the console, and how many of them say nothing.
  const under = [];
  const walk = (id) => {
    const node = byId.get(id);
    if (!node) return;
    under.push(node);
    for (const child of node.childIds ?? []) walk(child);
  };
  for (const child of named.childIds ?? []) walk(child);
  // What a reader walks: the text and line-break nodes and the rows' own elements (the inline
  // boxes inside a text are its layout, not stops of their own).
  const stops = under.filter(
    (node) => !node.ignored && ["StaticText", "LineBreak", "generic"].includes(node.role?.value),
  );
  const empty = stops.filter(
    (node) => !(node.name?.value ?? "").trim() && !(node.childIds ?? []).length,
  );
  const rowsWithWords = (await page.$eval("#console", (e) => e.textContent))
    .split("\n")
    .filter((row) => row.trim()).length;
  assert.equal(
    stops.filter((node) => node.role?.value === "StaticText").length,
    rowsWithWords,
    "one text a row with words in it",
  );
  assert.ok(
    empty.length <= 2,
    `${empty.length} empty nodes under the console: ${JSON.stringify(empty.map((n) => [n.role?.value, n.name?.value]))}`,
  );
  const text = under.map((node) => node.name?.value ?? "").join("\n");
  assert.match(text, /Please press the number of the sound player program to try/);
  await context.close();
});

test("every cue's caption shows under the console as the cue starts", async () => {
  const { page, context } = await openGame(session);
  await watchReaders(page);
  await choosePlayer(page, "3");
  await press(page, "n");
  await waitForQuestion(page, CARGO);
  await press(page, "1");
  await waitForQuestion(page, POUNDS);
  await typeLine(page, "38000");
  await page.waitForFunction(() => globalThis.rigwainPage.record.cues.length >= 6, { timeout: 30000 });
  await sleep(200);
  const seen = await readerSeen(page);
  const { cues, captions } = await record(page);
  assert.ok(cues.length >= 6, `${cues.length} cues`);
  // One change for every cue, the same cue twice in a row included, each before its sound.
  assert.equal(seen.captionChanges.length, captions.length);
  assert.ok(captions.length >= cues.length);
  for (const [i, cue] of cues.entries()) {
    const caption = captions.find((c) => c.at <= cue.at && cue.at - c.at < 1000 && !c.used);
    assert.ok(caption, `no caption as ${cue.name} started`);
    caption.used = true;
  }
  assert.ok(seen.captionChanges.some((change) => change.text === "[sound: the title tune]"));
  assert.ok(seen.captionChanges.some((change) => change.text === "[sound: a forklift loads the trailer]"));
  await context.close();
});

test("under reduced motion the cursor does not blink, and Tab shows a focus ring on the console", async () => {
  const { page, context } = await openGame(session);
  await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  await page.keyboard.press("Tab");
  const focus = await page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return { id: element.id, style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
  });
  assert.equal(focus.id, "console");
  assert.notEqual(focus.style, "none");
  assert.ok(focus.width >= 2, `a ${focus.width}px ring`);
  await choosePlayer(page, "3");
  await press(page, "n");
  await waitForQuestion(page, CARGO);
  await press(page, "3");
  await waitForQuestion(page, POUNDS);
  assert.equal(await page.$eval("#cursor", (cursor) => cursor.hidden), false, "the entry's cursor shows");
  assert.equal(await runningAnimations(page), 0);
  await context.close();
});
