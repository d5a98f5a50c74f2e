// What a visitor waits for and what the page costs, measured in the browser: the bytes of a
// first visit before the title shows, the time to the title, the time from a key to the
// changed cells, and the main thread's work while the game waits at a question. Each figure
// is printed; the bounds checked are far beyond what a healthy page needs, so only a fault
// (a busy loop, a stalled start) fails them.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { openGame, press, record, settled, sleep, startBrowser, waitForQuestion } from "./game.mjs";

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
  const fetched = session.server.requests.slice(first).filter((request) => request.status === 200);
  const timing = await record(page);
  const sent = fetched.reduce((sum, request) => sum + request.sent, 0);
  const whole = fetched.reduce((sum, request) => sum + request.bytes, 0);
  report("first visit before the title",
    `${kib(sent)} gzip-compressed (${kib(whole)} as files): ${fetched.map((r) => r.path).join(" ")}`);
  report("opening the page to the title",
    `${timing.titleAt.toFixed(0)} ms (ready for the first key at ${timing.readyAt.toFixed(0)} ms, ` +
      `title ${(timing.titleAt - timing.startedAt).toFixed(0)} ms after that key)`);
  assert.ok(!fetched.some((request) => request.path.endsWith(".wav")), "no cue before the title");
  assert.ok(sent < 2 * 1024 * 1024);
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
