// A whole trip in the page: a small driver reads the cells as the player sees them and answers
// whatever the game asks, from the title to the settlement and on into the next trip's title.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  openGame,
  press,
  record,
  screenRows,
  screenText,
  settled,
  startBrowser,
  typeLine,
} from "./game.mjs";

// Every cue is served a fiftieth of a second long: the page plays each to its end all the same.
let session;
before(async () => {
  session = await startBrowser({ shortCues: true });
});
after(async () => {
  await session?.close();
});

const INSTRUCTIONS = "Would you like to read the instructions ( Y or N )";
const ANOTHER_TRIP = " Do you want to make another trip ( Y or N ) ? ";
const START_OVER = " Do you want to start over ( Y or N ) ?";

// The cursor's row up to the cursor: the question being asked, or an entry's "? ".
function asked(rows, cursor) {
  return [...rows[cursor.row - 1]].slice(0, cursor.col - 1).join("");
}

function gaugedFuel(rows) {
  const label = " Approximate fuel:";
  return rows[1].startsWith(label) ? parseInt(rows[1].slice(label.length), 10) : 100;
}

// A careful driver at 55: the mail, a light load, fuel when under half a
// tank, and eight hours' rest every thirteen.
class Driver {
  constructor(page, route) {
    this.page = page;
    this.route = route;
    this.log = { hours: 0, settlements: 0, accidents: 0, titles: 0, titlesAfterSettlement: 0 };
    this.sinceSleep = 0;
    this.fuelAtStop = 100;
  }

  async answer() {
    const rows = await screenRows(this.page);
    const { cursor } = await record(this.page);
    const question = asked(rows, cursor);
    const row = rows[cursor.row - 1];
    const entry = question.endsWith("? ");
    const log = this.log;
    const is = (text) => question.endsWith(text);
    if (is(INSTRUCTIONS)) {
      log.titles++;
      if (log.settlements > 0) log.titlesAfterSettlement++;
      this.sinceSleep = 0;
      return press(this.page, "n");
    }
    if (is("Which type of cargo do you want ( 1, 2 or 3 )")) return press(this.page, "3");
    if (entry && row.startsWith(" How many pounds will you carry")) {
      return typeLine(this.page, "38000");
    }
    if (is("Do you want replacements ( Y or N )?")) return press(this.page, "n");
    if (is("Which route do you choose ( N, M or S )")) return press(this.page, this.route);
    if (entry && row.startsWith(" How fast do you wish to go")) {
      log.hours++;
      this.sinceSleep++;
      return typeLine(this.page, "55");
    }
    if (is("Do you want to stop ( Y or N ) ? ")) {
      this.fuelAtStop = gaugedFuel(rows);
      return press(this.page, this.fuelAtStop < 110 || this.sinceSleep >= 13 ? "y" : "n");
    }
    if (entry && row.startsWith("     How many gallons do you want")) {
      return typeLine(this.page, String(Math.max(0, 195 - this.fuelAtStop)));
    }
    if (is("Do you want to buy a tire ( Y or N )?")) return press(this.page, "y");
    if (is("( N or R )")) return press(this.page, "n");
    if (is("Do you want to get some sleep ( Y or N ) ? ")) {
      return press(this.page, this.sinceSleep >= 13 ? "y" : "n");
    }
    if (entry && row.startsWith("     How many hours of rest")) {
      this.sinceSleep = 0;
      return typeLine(this.page, "8");
    }
    if (is("Do you want to buy more ( Y or N ) ? ")) return press(this.page, "n");
    if (is(START_OVER)) {
      log.accidents++;
      return press(this.page, "y");
    }
    if (is(ANOTHER_TRIP)) {
      log.settlements++;
      log.settlementScreen = rows.join("\n");
      return press(this.page, "y");
    }
    throw new Error(`a question the driver does not know:\n${rows.join("\n")}`);
  }

  // True once `done` says so; false when the game ended on its own (a bankrupt first trip).
  async drive(done, seconds) {
    const end = Date.now() + seconds * 1000;
    while (!done(this.log)) {
      assert.ok(Date.now() < end, `out of time after ${this.log.hours} hours`);
      await this.page.waitForFunction(
        () => globalThis.rigwainPage.record.waiting || globalThis.rigwainPage.record.ended,
        { timeout: 120000, polling: 20 });
      if ((await record(this.page)).ended) return false;
      await this.answer();
    }
    return true;
  }
}

// An accident can put even a careful driver in the ditch; the driver starts over then, and a
// few tries make bad luck alone a vanishing cause of failure.
for (const [route, name] of [["n", "northern"], ["m", "middle"], ["s", "southern"]]) {
  test(`a whole trip on the ${name} road, from the title to the settlement and on into the next trip`,
    async () => {
      // A first trip at a loss is bankruptcy and ends the game; so rare a trip gets a new game.
      let game;
      let driver;
      for (let tries = 1; tries <= 3; tries++) {
        game = await openGame(session);
        const { page } = game;
        await page.keyboard.press("Enter");
        await settled(page);
        await press(page, "3");
        await settled(page);
        await press(page, "y");
        driver = new Driver(page, route);
        const done = (log) => log.titlesAfterSettlement === 1 || log.accidents >= 10;
        if (await driver.drive(done, 300)) break;
        assert.match(await screenText(page), /bankrupt/);
        await game.context.close();
      }
      const { page, context, problems } = game;
      const { log } = driver;
      assert.equal(log.settlements, 1, `${log.accidents} accidents in a row`);
      assert.ok(log.hours > 30, `${log.hours} hours on the road`);
      const settlement = log.settlementScreen;
      assert.match(settlement, / You completed the trip in/);
      assert.match(settlement, / Postmaster pays 4\.75 cents per pound on delivery\./);
      assert.match(settlement, /Your net profit this trip was \$/);
      const { cues } = await record(page);
      const names = cues.map((cue) => cue.name);
      assert.ok(names.includes("load") && names.includes("pay"), names.join(" "));
      assert.ok(cues.every((cue) => cue.heard), "every cue played to its end");
      assert.deepEqual(problems, []);
      await context.close();
    });
}
