"""The page in a real headless Chromium, driven with Selenium: a capture
picked, its entries in the table, the downloads byte for byte as the
command line writes them, the hints, the reasons, sorting and searching,
and a large capture that converts in the worker while the page stays
responsive.

Usage: page_test.py PAGE SOURCE_DIR WORK_DIR [NATIVE_LISTPREP]

PAGE is the built listprep.html, SOURCE_DIR the source tree (for
examples/ and tests/golden/), WORK_DIR a scratch directory in the build
tree (downloads, the large capture, the screenshot page.png).  With
NATIVE_LISTPREP, the example capture's downloads are also compared with
what that program writes.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE, SOURCE, WORK = (pathlib.Path(p).resolve() for p in sys.argv[1:4])
NATIVE = (str(pathlib.Path(sys.argv[4]).resolve())
          if len(sys.argv) > 4 and sys.argv[4] else None)
EXAMPLE = SOURCE / "examples" / "capture.txt"
GOLDEN = SOURCE / "tests" / "golden"
COLOUR = SOURCE / "web" / "tests" / "colour_capture.txt"
# A real listing of another board's layout (DD-Mon-YY dates, counters).
OTHER = SOURCE / "tests" / "layouts" / "work" / "ddmon-03.txt"
FORMATS = {"listing": "newlist.dat", "files-bbs": "files.bbs",
           "csv": "newlist.csv", "json": "newlist.jsonl"}


def start_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="listprep-chromium-", dir=WORK)
    for flag in ["--headless", "--no-sandbox", "--disable-gpu",
                 "--disable-quic", "--no-first-run",
                 "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1280,1400",
                 "--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
    })
    service = Service(
        executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(options=options, service=service)
    driver.set_script_timeout(120)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    return driver, profile


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        WORK.mkdir(parents=True, exist_ok=True)
        cls.downloads = WORK / "downloads"
        shutil.rmtree(cls.downloads, ignore_errors=True)
        cls.downloads.mkdir()
        cls.driver, cls.profile = start_browser(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    # ---- helpers -------------------------------------------------------
    def open_page(self, screen=False):
        self.driver.get(PAGE.as_uri())
        if screen:
            self.driver.find_element(By.ID, "screen").click()

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def pick(self, *paths, timeout=30):
        """Picks PATHS as the captures and waits for the conversion."""
        self.driver.execute_script(
            "document.getElementById('status').dataset.entries = '';")
        self.by_id("files").send_keys("\n".join(str(p) for p in paths))
        return self.wait_for_entries(timeout)

    def wait_for_entries(self, timeout=30):
        WebDriverWait(self.driver, timeout).until(
            lambda d: d.find_element(By.ID, "status").get_attribute(
                "data-entries"))
        return int(self.by_id("status").get_attribute("data-entries"))

    def table_rows(self):
        return [[cell.text for cell in row.find_elements(By.CSS_SELECTOR, "span")]
                for row in self.driver.find_elements(By.CSS_SELECTOR,
                                                     "#table-rows .row")]

    def all_entries(self):
        """Every entry of the table, in the order shown, read from the page
        as it scrolls through them."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const box = document.getElementById('table');
              const rows = new Map();
              for (let top = 0; ; top += box.clientHeight / 2) {
                box.scrollTop = top;
                await new Promise(r => requestAnimationFrame(() => setTimeout(r)));
                for (const row of document.querySelectorAll('#table-rows .row')) {
                  rows.set(Number(row.dataset.position),
                           Array.from(row.children, c => c.textContent));
                }
                if (top + box.clientHeight >= box.scrollHeight) break;
              }
              box.scrollTop = 0;
              done(Array.from(rows.keys()).sort((a, b) => a - b)
                   .map(k => rows.get(k)));
            })();
        """)

    def download(self, fmt):
        name = FORMATS[fmt]
        target = self.downloads / name
        if target.exists():
            target.unlink()
        self.driver.find_element(
            By.CSS_SELECTOR, "#downloads button[data-format='%s']" % fmt).click()
        deadline = time.time() + 30
        while time.time() < deadline:
            if target.exists() and not (self.downloads / (name + ".crdownload")).exists():
                time.sleep(0.1)
                return target.read_bytes()
            time.sleep(0.05)
        self.fail("no download of " + name)

    def line_rows(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#line-rows .row")

    # ---- tests ---------------------------------------------------------
    def test_example_capture_shows_its_entries(self):
        self.open_page()
        self.assertEqual(self.pick(EXAMPLE), 6)
        names = [row[0] for row in self.table_rows()]
        self.assertEqual(names, ["UTILS12.EXE", "ARJ241.EXE", "LHA213.EXE",
                                 "GAME.ZIP", "QM.ZIP", "ZOO210.EXE"])
        first = self.table_rows()[0]
        self.assertEqual(first[1:3], ["202574", "02-01-93"])
        self.assertTrue(first[3].startswith("Utility pack 2.04 - the latest"))
        self.assertEqual(self.by_id("hints").text, "")

    def test_downloads_are_the_command_lines_output(self):
        # The golden captures hold what the command line writes in each
        # format (checked by the native tests): the page must match them.
        cases = []
        for case in sorted(GOLDEN.iterdir()):
            options = case / "options"
            screen = options.exists() and "--screen" in options.read_text()
            cases.append((case / "capture", screen,
                          {fmt: (case / name).read_bytes()
                           for fmt, name in FORMATS.items()}))
        if NATIVE:
            expected = {}
            with tempfile.TemporaryDirectory(dir=WORK) as scratch:
                for fmt, name in FORMATS.items():
                    subprocess.run([NATIVE, "-q", "-f", fmt, str(EXAMPLE)],
                                   cwd=scratch, check=True)
                    expected[fmt] = (pathlib.Path(scratch) / name).read_bytes()
            cases.append((EXAMPLE, False, expected))
        for capture, screen, expected in cases:
            with self.subTest(capture=str(capture)):
                self.open_page(screen)
                self.pick(capture)
                for fmt in FORMATS:
                    self.assertEqual(self.download(fmt), expected[fmt],
                                     "%s as %s" % (capture, fmt))

    def test_several_captures_convert_in_order(self):
        self.open_page()
        self.assertEqual(self.pick(EXAMPLE, GOLDEN / "nine_line" / "capture"),
                         6 + (GOLDEN / "nine_line" / "console").read_text().count("\n"))
        if NATIVE:
            with tempfile.TemporaryDirectory(dir=WORK) as scratch:
                subprocess.run([NATIVE, "-q", "-f", "csv", str(EXAMPLE),
                                str(GOLDEN / "nine_line" / "capture")],
                               cwd=scratch, check=True)
                expected = (pathlib.Path(scratch) / "newlist.csv").read_bytes()
            self.assertEqual(self.download("csv"), expected)

    def test_colour_capture_hints_the_screen_option(self):
        self.open_page()
        self.assertEqual(self.pick(COLOUR), 0)
        hint = self.driver.find_element(By.CSS_SELECTOR, "#hints .hint-screen")
        self.assertIn("terminal codes", hint.text)
        self.assertIn("--screen", hint.text)
        self.driver.find_elements(By.CSS_SELECTOR, "#hints .hint-none")
        # Taking the hint converts again with the option.
        self.driver.execute_script(
            "document.getElementById('status').dataset.entries = '';")
        hint.find_element(By.TAG_NAME, "button").click()
        self.assertEqual(self.wait_for_entries(), 6)
        self.assertTrue(self.by_id("screen").is_selected())
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#hints li"), [])
        coloured = self.all_entries()
        self.open_page()
        self.pick(EXAMPLE)
        self.assertEqual(coloured, self.all_entries())

    def test_another_layout_hints_the_auto_option(self):
        self.open_page()
        self.pick(OTHER)
        hint = self.driver.find_element(By.CSS_SELECTOR, "#hints .hint-layout")
        self.assertIn("another board's layout", hint.text)
        self.assertIn("--layout=auto", hint.text)
        self.driver.execute_script(
            "document.getElementById('status').dataset.entries = '';")
        hint.find_element(By.TAG_NAME, "button").click()
        read = self.wait_for_entries()
        self.assertTrue(self.by_id("auto").is_selected())
        self.assertEqual(
            self.driver.find_elements(By.CSS_SELECTOR, "#hints .hint-layout"), [])
        if NATIVE:
            # The names the command line echoes, one a line.
            names = subprocess.run([NATIVE, "-l", "auto", "-o", os.devnull,
                                    str(OTHER)], check=True,
                                   capture_output=True).stdout
            self.assertEqual(read, names.count(b"\n"))

    def test_dropped_lines_show_their_reason(self):
        self.open_page()
        self.pick(EXAMPLE)
        rows = {row.get_attribute("data-line"): row for row in self.line_rows()}
        lines = EXAMPLE.read_bytes().split(b"\r\n")
        reasons = {b"MAIN MENU": "prompt", b"Filename": "header",
                   b"=====": "separator", b"More (Y/n)?": "prompt",
                   b"DELETED.ZIP": "status word", b"NO CARRIER": "modem line",
                   b"": "blank"}
        seen = set()
        for number, line in enumerate(lines[:-1]):
            row = rows.get(str(number))
            self.assertIsNotNone(row, "line %d is shown" % (number + 1))
            for start, reason in reasons.items():
                if (line.startswith(start) and start) or (line == start == b""):
                    self.assertEqual(row.get_attribute("data-role"), "dropped")
                    self.assertEqual(
                        row.find_element(By.CLASS_NAME, "why").text, reason,
                        line)
                    seen.add(start)
        self.assertEqual(seen, set(reasons))
        # An entry's line shows its fields, its continuation lines are joined
        # to it, and clicking its row in the table marks them.
        entry = rows["10"]
        self.assertEqual(entry.get_attribute("data-role"), "entry")
        self.assertEqual(entry.find_element(By.CLASS_NAME, "f-name").text,
                         "UTILS12.EXE")
        self.assertEqual(entry.find_element(By.CLASS_NAME, "f-size").text,
                         "202574")
        self.assertEqual(entry.find_element(By.CLASS_NAME, "f-date").text,
                         "02-01-93")
        self.driver.find_elements(By.CSS_SELECTOR, "#table-rows .row")[1].click()
        marked = [row.get_attribute("data-line") for row in self.line_rows()
                  if "in-entry" in row.get_attribute("class")]
        self.assertEqual(marked, ["14", "15"])  # ARJ241.EXE and its line
        self.driver.save_screenshot(str(WORK / "page.png"))

    def test_sorting_and_search(self):
        self.open_page()
        self.pick(EXAMPLE)
        size = self.driver.find_element(By.CSS_SELECTOR, ".head button[data-key='size']")
        size.click()
        self.assertEqual([row[0] for row in self.table_rows()],
                         ["QM.ZIP", "GAME.ZIP", "LHA213.EXE", "ZOO210.EXE",
                          "UTILS12.EXE", "ARJ241.EXE"])
        size.click()
        self.assertEqual(self.table_rows()[0][0], "ARJ241.EXE")
        header = size.find_element(By.XPATH, "..")
        self.assertEqual(header.get_attribute("role"), "columnheader")
        self.assertEqual(header.get_attribute("aria-sort"), "descending")
        self.driver.find_element(By.CSS_SELECTOR, ".head button[data-key='name']").click()
        self.assertEqual(self.table_rows()[0][0], "ARJ241.EXE")
        self.assertEqual(self.table_rows()[-1][0], "ZOO210.EXE")
        search = self.by_id("search")
        search.send_keys("ARCHIVER")
        self.assertEqual([row[0] for row in self.table_rows()],
                         ["ARJ241.EXE", "LHA213.EXE", "ZOO210.EXE"])
        self.assertIn("3 of 6", self.by_id("count").text)
        search.clear()
        search.send_keys("no such thing")
        self.assertEqual(self.table_rows(), [])
        # Keyboard: the table takes the arrows and Enter.
        search.send_keys(Keys.CONTROL, "a")
        search.send_keys(Keys.DELETE)
        self.assertEqual(len(self.table_rows()), 6)
        self.driver.execute_script("document.getElementById('table').focus()")
        ActionChains(self.driver).send_keys(
            Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ENTER).perform()
        selected = self.driver.find_elements(By.CSS_SELECTOR, "#table-rows .selected")
        self.assertEqual([row.find_element(By.TAG_NAME, "span").text
                          for row in selected], ["GAME.ZIP"])  # sorted by name
        marked = [row.get_attribute("data-line") for row in self.line_rows()
                  if "in-entry" in row.get_attribute("class")]
        self.assertEqual(marked, ["17"])

    def test_large_capture_converts_in_the_worker(self):
        capture, entries = large_capture(WORK, 50 << 20)
        self.open_page()
        self.by_id("files").send_keys(str(capture))
        # The progress bar shows and moves while the page answers at once.
        WebDriverWait(self.driver, 20).until(
            lambda d: d.find_element(By.ID, "progress").get_attribute("value")
            not in (None, "0"))
        self.assertTrue(self.by_id("progress-box").is_displayed())
        worst = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            let last = performance.now(), worst = 0, ticks = 0;
            const tick = () => {
              const now = performance.now();
              worst = Math.max(worst, now - last);
              last = now;
              if (++ticks < 40) setTimeout(tick, 10); else done(worst);
            };
            setTimeout(tick, 10);
        """)
        self.assertLess(worst, 250, "the page stalled %d ms" % worst)
        self.assertFalse(self.by_id("status").get_attribute("data-entries"))
        self.assertEqual(self.wait_for_entries(timeout=300), entries)
        self.assertFalse(self.by_id("progress-box").is_displayed())
        print("\n50 MB capture: " + self.by_id("status").text, file=sys.stderr)
        # The table renders only what is visible.
        self.assertLess(len(self.table_rows()), 200)


def large_capture(directory, size):
    """Writes a capture of about SIZE bytes of entries, continuation lines
    and the lines between areas; returns its path and its entry count."""
    path = directory / ("capture-%dMB.txt" % (size >> 20))
    block = []
    for i in range(1000):
        block.append(b"F%07d.ZIP  %6d  %02d-%02d-9%d  A file of area %d, number %d "
                     b"of the test\r\n" % (i, 1000 + i * 37, 1 + i % 12, 1 + i % 28,
                                           i % 10, i // 100, i))
        if i % 3 == 0:
            block.append(b"                               | continued on a "
                         b"second line with more words\r\n")
        if i % 100 == 99:
            block.append(b"\r\nMore (Y/n)? Y\r\n=============================\r\n")
    data = b"".join(block)
    copies = max(1, size // len(data))
    if not path.exists() or path.stat().st_size != copies * len(data):
        with open(path, "wb") as f:
            for _ in range(copies):
                f.write(data)
    return path, copies * 1000


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
