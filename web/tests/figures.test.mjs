// What a visitor waits for and what the page costs, measured in the browser: the bytes of a
// first visit before the title shows, the time to the title, the time from a key to the
// changed cells, and the main thread's work while the game waits at a question. Each figure
// is printed; the bounds checked are far beyond what a healthy page needs, so only a fault
// (a busy loop, a stalled start) fails them.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  openGame,
  press,
  record,
  settled,
  sleep,
  startBrowser,
  typeLine,
  waitForQuestion,
} from "./game.mjs";

let session;
before(async () => {
  session = await startBrowser();
});
after(async () => {
  await session?.close();
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function report(name, text) {
  console.log(`# figure: ${name}: ${text}`);
}

test("a first visit downloads the page and shows the title soon after the first key", async () => {
  const first = session.server.requests.length;
  const { page, context } = await openGame(session, "");
  await page.waitForFunction(() => globalThis.rigwainPage.record.readyAt > 0, { polling: 5 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { polling: 5 });
  // What was asked for before the title was drawn, on the one clock of this machine: the cues
  // are fetched from the title on.
  const titleTime = await page.evaluate(() => performance.timeOrigin + globalThis.rigwainPage.record.titleAt);
  const fetched = session.server.requests.slice(first)
    .filter((request) => request.status === 200 && request.at <= titleTime);
  const timing = await record(page);
  const sent = fetched.reduce((sum, request) => sum + request.sent, 0);
  const whole = fetched.reduce((sum, request) => sum + request.bytes, 0);
  report("first visit before the title",
    `${kib(sent)} gzip-compressed (${kib(whole)} as files): ${fetched.map((r) => r.path).join(" ")}`);
  report("opening the page to the title",
    `${timing.titleAt.toFixed(0)} ms (ready for the first key at ${timing.readyAt.toFixed(0)} ms, ` +
      `title ${(timing.titleAt - timing.startedAt).toFixed(0)} ms after that key)`);
  assert.ok(!fetched.some((request) => request.path.endsWith(".wav")), "no cue before the title");
  assert.ok(sent <= 160 * 1024, "at most 160 KiB before the title");
  assert.ok(timing.titleAt - timing.startedAt < 2000);
  await context.close();
});

test("a key shows in the cells at once, and a page at a question does no work", async () => {
  const { page, context } = await openGame(session);
  await page.keyboard.press("Enter");
  await settled(page);
  await press(page, "3");
  await settled(page);
  await press(page, "y");
  await waitForQuestion(page, " Would you like to read the instructions ( Y or N )");

  // The main thread's busy time over ten idle seconds at the question.
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const busy = async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    const of = (name) => metrics.find((metric) => metric.name === name).value;
    return { task: of("TaskDuration"), script: of("ScriptDuration") };
  };
  const start = await busy();
  const startedAt = Date.now();
  await sleep(10000);
  const end = await busy();
  const seconds = (Date.now() - startedAt) / 1000;
  const taskShare = (end.task - start.task) / seconds;
  const scriptShare = (end.script - start.script) / seconds;
  report("main thread at a question",
    `${(taskShare * 100).toFixed(2)} % busy, ${(scriptShare * 1000 / seconds).toFixed(2)} ms of ` +
      `script a second, over ${seconds.toFixed(1)} s`);
  assert.ok(taskShare < 0.02, "no busy loop while waiting for a key");

  // Keys at the weight entry: each digit echoed, then taken back.
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
  await press(page, "1");
  await waitForQuestion(page, " How many pounds will you carry");
  const changed = [];
  const painted = [];
  for (let i = 0; i < 20; i++) {
    await press(page, i % 2 ? "Backspace" : String(i % 10));
    await page.waitForFunction(() => {
      const r = globalThis.rigwainPage.record;
      return r.changedAt >= r.keyAt && r.paintedAt >= r.changedAt;
    }, { polling: 5 });
    const r = await record(page);
    changed.push(r.changedAt - r.keyAt);
    painted.push(r.paintedAt - r.keyAt);
  }
  report("a key to the changed cells",
    `median ${median(changed).toFixed(2)} ms to the cells, ${median(painted).toFixed(2)} ms to ` +
      `the next frame (slowest ${Math.max(...painted).toFixed(1)} ms, 20 keys)`);
  assert.ok(median(changed) < 100);
  await context.close();
});

// A line of 1 Mbit/s each way with 100 ms of latency: a slow mobile connection.
const SLOW_LINE = { offline: false, latency: 100, downloadThroughput: 125000, uploadThroughput: 125000 };

test("on a slow line the dialog's cues and every cue of a trip are there when the game wants them", async () => {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  // Each cue file's fetch, from asking to the last byte: where a page fetches a cue only when
  // it is played, that is how long the game waits for it.
  await page.evaluateOnNewDocument(() => {
    globalThis.cueFetches = [];
    const fetchFile = window.fetch;
    window.fetch = async (...args) => {
      const at = performance.now();
      const response = await fetchFile(...args);
      if (!String(args[0]).startsWith("sounds/")) return response;
      const bytes = await response.arrayBuffer();
      globalThis.cueFetches.push({ name: String(args[0]), ms: performance.now() - at });
      return new Response(bytes, { status: response.status, headers: response.headers });
    };
  });
  const client = await page.createCDPSession();
  await client.send("Network.enable");
  await client.send("Network.emulateNetworkConditions", SLOW_LINE);
  await page.setViewport({ width: 1024, height: 640 });
  await page.goto(session.server.url, { waitUntil: "load" });
  await page.waitForFunction(() => globalThis.rigwainPage.record.readyAt > 0, { polling: 5, timeout: 60000 });
  const now = () => page.evaluate(() => performance.now());

  await page.keyboard.press("Enter");
  await waitForQuestion(page, " Please press the number of the sound player program to try", 120000);
  const menuAt = await now();
  const { startedAt, titleAt } = await record(page);
  await press(page, "1");
  const pressedAt = (await record(page)).keyAt;
  await waitForQuestion(page, " Press y to use this sound player", 120000);
  const testedAt = await now();
  const dialog = (await record(page)).cues.slice(0, 3);
  const sound = dialog.reduce((sum, cue) => sum + cue.seconds, 0);
  report("slow line: the start key to the dialog's question",
    `${((menuAt - startedAt) / 1000).toFixed(2)} s (title ${((titleAt - startedAt) / 1000).toFixed(2)} s after the key)`);
  report("slow line: the dialog's three test cues",
    `${((testedAt - pressedAt) / 1000).toFixed(2)} s for ${sound.toFixed(2)} s of sound`);

  // A trip's start and its first hours on the road, at the usual pace.
  await press(page, "y");
  await waitForQuestion(page, " Would you like to read the instructions ( Y or N )", 120000);
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )", 120000);
  await press(page, "1");
  await waitForQuestion(page, " How many pounds will you carry", 120000);
  await typeLine(page, "40000");
  await waitForQuestion(page, "Do you want replacements ( Y or N )?", 120000);
  await press(page, "n");
  await waitForQuestion(page, "Which route do you choose ( N, M or S )", 120000);
  await press(page, "s");
  for (let hour = 0; hour < 10; hour++) {
    const screen = await settled(page, 120000);
    if (/How fast do you wish to go/.test(screen)) await typeLine(page, "60");
    else if (/\( Y or N \)/.test(screen)) await press(page, "n");
    else if (/gallons/.test(screen)) await typeLine(page, "0");
    else break;
  }
  const played = await record(page);
  // Every cue comes after the title; where the page keeps no waits of its own, each file's
  // first fetch is the wait.
  const afterTitle = played.cueWaits ?? (await page.evaluate(() => globalThis.cueFetches));
  const longest = afterTitle.reduce((worst, wait) => (wait.ms > worst.ms ? wait : worst), { ms: 0 });
  report("slow line: the longest wait for a cue's file after the title",
    `${longest.ms.toFixed(0)} ms (${longest.name}), over ${afterTitle.length} cues: ` +
      `${played.cues.map((cue) => cue.name).join(" ")}`);
  assert.ok(menuAt - startedAt < 15000);
  assert.ok(longest.ms < 100, "no cue after the title waits for the network");
  await context.close();
});
