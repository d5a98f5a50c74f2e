// Remake the README's pictures of the page: the title, and the dashboard after a driving hour,
// taken in headless chromium from the built page. Not run by CI.
// Usage: node web/tests/screenshots.mjs [folder]   (default doc/images; needs make web first)
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { openGame, press, settled, startBrowser, typeLine, waitForQuestion } from "./game.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const folder = resolve(process.argv[2] ?? resolve(here, "../../doc/images"));

const session = await startBrowser();
try {
  const { page } = await openGame(session, "?D=100", { width: 1024, height: 640 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => globalThis.rigwainPage.record.titleAt > 0, { polling: 10 });
  await page.screenshot({ path: resolve(folder, "web-title.png") });

  await settled(page);
  await press(page, "3");
  await settled(page);
  await press(page, "y");
  await waitForQuestion(page, " Would you like to read the instructions ( Y or N )");
  await press(page, "n");
  await waitForQuestion(page, "Which type of cargo do you want ( 1, 2 or 3 )");
  await press(page, "1");
  await waitForQuestion(page, " How many pounds will you carry");
  await typeLine(page, "40000");
  await waitForQuestion(page, "Do you want replacements ( Y or N )?");
  await press(page, "n");
  await waitForQuestion(page, "Which route do you choose ( N, M or S )");
  await press(page, "n");
  await waitForQuestion(page, " How fast do you wish to go");
  await typeLine(page, "60");
  await waitForQuestion(page, " How fast do you wish to go", 60000);
  await page.screenshot({ path: resolve(folder, "web-driving-hour.png") });
  console.log(`wrote ${folder}/web-title.png and web-driving-hour.png`);
} finally {
  await session.close();
}
