// The page in a real browser: Debian's chromium, headless, driven through puppeteer-core. The
// helpers read the console back from the page as a player sees it and type as a player does.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

import { serve } from "./serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const PAGE_DIR = resolve(process.env.RIGWAIN_PAGE_DIR ?? resolve(here, "../../build/web"));

// The browser on PATH, or the one RIGWAIN_CHROMIUM names.
function findChromium() {
  if (process.env.RIGWAIN_CHROMIUM) return process.env.RIGWAIN_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH: install Debian's chromium or set RIGWAIN_CHROMIUM");
}

export async function startBrowser(serving = {}) {
  if (!existsSync(resolve(PAGE_DIR, "rigwain.wasm"))) {
    throw new Error(`no page in ${PAGE_DIR}: run make web first`);
  }
  const args = [
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
  ];
  // The sandbox will not start as root; players are never root, so only then is it left off.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
  });
  const server = await serve(PAGE_DIR, serving);
  return {
    browser,
    server,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// A fresh visitor: a browser context of its own, so nothing is kept from another test.
export async function openGame(session, query = "?D=1", viewport = { width: 1280, height: 800 }) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
  page.on("response", (response) => {
    // The player's file is never asked of the server; a missing favicon would be a fault too.
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  await page.setViewport(viewport);
  await page.goto(session.server.url + query, { waitUntil: "load" });
  return { page, context, problems };
}

export async function screenText(page) {
  return page.$eval("#console", (element) => element.textContent);
}

export async function screenRows(page) {
  return (await screenText(page)).split("\n");
}

export async function record(page) {
  return page.evaluate(() => structuredClone(globalThis.rigwainPage.record));
}

// Wait until the game asks for a key with `text` somewhere on the screen.
export async function waitForQuestion(page, text, timeout = 20000) {
  try {
    await page.waitForFunction(
      (wanted) =>
        globalThis.rigwainPage.record.waiting &&
        document.getElementById("console").textContent.includes(wanted),
      { timeout, polling: 20 },
      text,
    );
  } catch (error) {
    throw new Error(`waited for "${text}"; the screen shows:\n${await screenText(page)}`);
  }
}

export async function cueNames(page) {
  return (await record(page)).cues.map((cue) => cue.name);
}

// Wait until the page has started `count` cues in all and the game waits for a key again.
export async function waitForCues(page, count, timeout = 30000) {
  await page.waitForFunction(
    (n) => globalThis.rigwainPage.record.cues.length >= n && globalThis.rigwainPage.record.waiting,
    { timeout, polling: 20 },
    count,
  );
}

// Press keys as a player does and wait until the game has read every one of them.
export async function press(page, ...keys) {
  const before = (await record(page)).keysRead;
  for (const key of keys) await page.keyboard.press(key);
  await page.waitForFunction(
    (n) => globalThis.rigwainPage.record.keysRead >= n,
    { timeout: 60000, polling: 10 },
    before + keys.length,
  );
}

export async function typeLine(page, text) {
  await press(page, ...text, "Enter");
}

// The screen once the game waits for its next key.
export async function settled(page, timeout = 60000) {
  await page.waitForFunction(() => globalThis.rigwainPage.record.waiting, { timeout, polling: 20 });
  return screenText(page);
}

// From the start screen through the player dialog, the player numbered `number` heard and
// taken, to the instructions question.
export async function choosePlayer(page, number = "3") {
  await page.keyboard.press("Enter");
  await waitForQuestion(page, " Please press the number of the sound player program to try");
  await press(page, number);
  await waitForQuestion(page, " Press y to use this sound player");
  await press(page, "y");
  await waitForQuestion(page, " Would you like to read the instructions ( Y or N )");
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
