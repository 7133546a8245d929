"""The page in a real headless Chromium, driven with Selenium: a capture
picked, its entries in the table, the downloads byte for byte as the
command line writes them, the hints, the reasons, sorting by the records'
values and searching, "How it was read" as the core read the lines, the
page on a phone's screen, axe-core's accessibility checks in both colour
schemes, and a large capture that converts in the worker while the page
stays responsive (its time and memory printed).

Usage: page_test.py PAGE SOURCE_DIR WORK_DIR [NATIVE_LISTPREP [AXE_JS]]

PAGE is the built listprep.html, SOURCE_DIR the source tree (for
examples/ and tests/golden/), WORK_DIR a scratch directory in the build
tree (downloads, the large capture, the screenshots page.png and
phone.png, and figures.txt, the large capture's figures).  With NATIVE_LISTPREP, the example capture's downloads are also
compared with what that program writes, and the large capture's time with
its time.  AXE_JS is axe-core's axe.min.js (npm's axe-core): the test loads
it into the page, which never loads it itself.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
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
AXE = (pathlib.Path(sys.argv[5]).resolve()
       if len(sys.argv) > 5 and sys.argv[5] else None)
EXAMPLE = SOURCE / "examples" / "capture.txt"
GOLDEN = SOURCE / "tests" / "golden"
COLOUR = SOURCE / "web" / "tests" / "colour_capture.txt"
# Sizes in bytes and in K, dates of three decades, a date that is none.
SORTING = SOURCE / "web" / "tests" / "sort_capture.txt"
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

    def wait_for_ranks(self, timeout=30):
        WebDriverWait(self.driver, timeout).until(
            lambda d: d.find_element(By.ID, "table").get_attribute("data-ranks"))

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

    def line_fields(self, number):
        """The fields "How it was read" colours on line NUMBER (from 0), as
        (class, text) pairs."""
        row = self.driver.find_element(
            By.CSS_SELECTOR, "#line-rows .row[data-line='%d']" % number)
        return [(span.get_attribute("class"), span.text) for span in
                row.find_elements(By.CSS_SELECTOR, ".text span")]

    def write_capture(self, name, data):
        path = WORK / name
        path.write_bytes(data)
        return path

    def on_phone(self, width, height=844):
        """Shows the page as a phone of WIDTH CSS pixels would, touch and
        all."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 2,
            "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True})
        self.addCleanup(self.driver.execute_cdp_cmd,
                        "Emulation.clearDeviceMetricsOverride", {})
        self.addCleanup(self.driver.execute_cdp_cmd,
                        "Emulation.setTouchEmulationEnabled", {"enabled": False})

    def column_names(self, key):
        """Clicks the column KEY's header and returns the names in the
        order shown, once the values to sort by have come."""
        self.wait_for_ranks()
        self.driver.find_element(
            By.CSS_SELECTOR, ".head button[data-key='%s']" % key).click()
        return [row[0] for row in self.all_entries()]

    def axe_findings(self):
        """axe-core's serious and critical findings on the page as it
        stands."""
        self.driver.execute_script(AXE.read_text(encoding="utf-8"))
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, {resultTypes: ["violations"]}).then((r) => done(
                r.violations.filter((v) => ["serious", "critical"].includes(v.impact))
                 .map((v) => v.id + ": " + v.help + " " +
                      v.nodes.map((n) => n.target.join(" ")).slice(0, 5).join(", "))));
        """)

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
            cases.append((EXAMPLE, False,
                          {fmt: native_output(fmt, EXAMPLE) for fmt in FORMATS}))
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
            self.assertEqual(self.download("csv"), native_output(
                "csv", EXAMPLE, GOLDEN / "nine_line" / "capture"))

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
        # "How it was read" shows the rows the screen showed, not the codes
        # that drew them (ESC shows as an arrow), with their fields.
        texts = [row.find_element(By.CLASS_NAME, "text").get_attribute("textContent")
                 for row in self.line_rows()]
        self.assertTrue(texts)
        self.assertFalse([t for t in texts if "\u2190[" in t], texts)
        entry_lines = [row for row in self.line_rows()
                       if row.get_attribute("data-role") == "entry"]
        self.assertEqual(entry_lines[0].find_element(By.CLASS_NAME, "f-name").text,
                         "UTILS12.EXE")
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
        self.wait_for_ranks()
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

    def test_sorting_by_the_records_values(self):
        # Read with --layout=auto, which keeps the lower-case name.
        self.open_page()
        self.by_id("auto").click()
        self.assertEqual(self.pick(SORTING), 7)
        self.assertEqual(self.column_names("size"),
                         ["ALPHA.ZIP", "THETA.ZIP", "ETA.ZIP", "DELTA.ZIP",
                          # no size in bytes: after, by their text
                          "GAMMA.ZIP", "beta.zip", "ZETA.ZIP"])
        self.assertEqual(self.column_names("size")[:4],
                         ["DELTA.ZIP", "ETA.ZIP", "THETA.ZIP", "ALPHA.ZIP"])
        self.assertEqual(self.column_names("date"),
                         ["GAMMA.ZIP", "ZETA.ZIP", "ALPHA.ZIP", "DELTA.ZIP",
                          "beta.zip", "ETA.ZIP", "THETA.ZIP"])  # no date last
        # Descending, the dates turn round and the entries without one stay
        # last, in their order (the sort is stable).
        self.assertEqual(self.column_names("date"),
                         ["beta.zip", "DELTA.ZIP", "ALPHA.ZIP", "ZETA.ZIP",
                          "GAMMA.ZIP", "ETA.ZIP", "THETA.ZIP"])
        self.assertEqual(self.column_names("name"),
                         ["ALPHA.ZIP", "beta.zip", "DELTA.ZIP", "ETA.ZIP",
                          "GAMMA.ZIP", "THETA.ZIP", "ZETA.ZIP"])
        header = self.driver.find_element(
            By.CSS_SELECTOR, ".head button[data-key='name']").find_element(
                By.XPATH, "..")
        self.assertEqual(header.get_attribute("aria-sort"), "ascending")
        # The selected entry stays selected, where the user left it.
        self.driver.find_elements(By.CSS_SELECTOR, "#table-rows .row")[2].click()
        self.column_names("date")
        selected = self.driver.find_elements(By.CSS_SELECTOR,
                                             "#table-rows .row.selected")
        self.assertEqual([row.get_attribute("aria-selected") for row in selected],
                         ["true"])
        self.assertEqual(selected[0].find_element(By.TAG_NAME, "span").text,
                         "DELTA.ZIP")
        self.assertEqual(self.by_id("table").get_attribute("aria-activedescendant"),
                         selected[0].get_attribute("id"))

    def test_lines_as_the_core_read_them(self):
        # Lines ended by CR alone, and after the Ctrl-Z a trailer whose line
        # feeds the conversion never reads.
        capture = self.write_capture(
            "cr-trailer.txt",
            b"Files of area 1\r\rARJ241.EXE   240000  03-15-93  ARJ archiver\r"
            b"     version 2.41\rGAME.ZIP  12345  03-04-93  A fine game\r"
            b"QM.ZIP  1234  01-01-93  Quick menu\r"
            b"ZOO210.EXE  4567  02-02-93  Zoo\r\x1a"
            b"TRAILER\n\n\nafter the end of the capture\n" + bytes(range(256)))
        self.open_page()
        self.assertEqual(self.pick(capture), 4)
        rows = self.line_rows()
        self.assertEqual([row.get_attribute("data-role") for row in rows],
                         ["dropped", "dropped", "entry", "continuation",
                          "entry", "entry", "entry"])
        self.assertEqual(self.line_fields(2),
                         [("f-name", "ARJ241.EXE"), ("f-size", "240000"),
                          ("f-date", "03-15-93"), ("f-desc", "ARJ archiver")])
        self.assertEqual(self.line_fields(6)[0], ("f-name", "ZOO210.EXE"))

        # Another board's layout: the fields where the conversion took them,
        # though the record shows the name joined and the date rewritten.
        lines = [b"Area 1"] + [
            b"ALIAS%d   COM  4,298  14-Feb-94  Alias number %d" % (i % 10, i)
            for i in range(30)]
        capture = self.write_capture("rewritten.txt", b"\r\n".join(lines) + b"\r\n")
        self.open_page()
        self.by_id("auto").click()
        self.assertEqual(self.pick(capture), 30)
        self.assertEqual(self.table_rows()[0][:3], ["ALIAS0.COM", "4298", "02-14-94"])
        self.assertEqual(self.line_fields(1),
                         [("f-name", "ALIAS0   COM"), ("f-size", "4,298"),
                          ("f-date", "14-Feb-94"), ("f-desc", "Alias number 0")])

    def test_empty_and_entryless_captures_say_so(self):
        self.open_page()
        self.assertEqual(self.pick(self.write_capture("empty.txt", b"")), 0)
        self.assertIn("empty.txt is empty", self.by_id("status").text)
        for section in ["downloads", "entries-section", "lines-section"]:
            self.assertFalse(self.by_id(section).is_displayed(), section)
        self.assertEqual(self.by_id("hints").text, "")
        self.open_page()
        self.assertEqual(self.pick(self.write_capture(
            "prose.txt", b"Welcome to the board\r\nGoodbye\r\n")), 0)
        self.assertIn("No entries found in prose.txt", self.by_id("status").text)
        self.assertFalse(self.by_id("downloads").is_displayed())
        self.assertTrue(self.by_id("lines-section").is_displayed())
        self.assertIn("shows why each line was dropped", self.by_id("hints").text)
        self.open_page()
        self.pick(EXAMPLE)
        self.assertRegex(self.by_id("status").text,
                         r"^6 entries from capture\.txt \(1\.1 KB in \d+\.\d\d s\)$")

    def test_phone_screen(self):
        long_line = ("LONGNAME.ZIP  123456  01-02-93  " + "A description that "
                     "goes on " * 20)[:200]
        capture = self.write_capture(
            "phone.txt", EXAMPLE.read_bytes() + long_line.encode() + b"\r\n")
        for width in (320, 390, 430):
            with self.subTest(width=width):
                self.on_phone(width)
                self.open_page()
                self.pick(capture)
                size = self.driver.execute_script(
                    "return [document.documentElement.scrollWidth,"
                    " document.documentElement.clientWidth, window.innerWidth]")
                self.assertEqual(size[0], size[1], "no sideways scroll")
                self.assertEqual(size[1], width)
                small = self.driver.execute_script("""
                    return Array.from(document.querySelectorAll(
                        'button, input, select, #table-rows .row'))
                      .filter((e) => e.offsetParent !== null)
                      .map((e) => [e.id || e.textContent.trim().slice(0, 20),
                                   e.getBoundingClientRect()])
                      .filter(([, r]) => r.width < 24 || r.height < 24)
                      .map(([name]) => name);""")
                self.assertEqual(small, [], "tap targets under 24 px")
        # The 200 characters of the last line are all there, the box scrolls
        # sideways to show its end, and the line number stays in view.
        seen = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const box = document.getElementById('lines');
            box.scrollTop = box.scrollHeight;
            requestAnimationFrame(() => requestAnimationFrame(() => {
              const row = document.querySelector('#line-rows .row:last-child');
              box.scrollLeft = box.scrollWidth;
              const text = row.querySelector('.text');
              const r = text.getBoundingClientRect();
              const gutter = row.querySelector('.gutter').getBoundingClientRect();
              const b = box.getBoundingClientRect();
              done([text.textContent, r.right <= b.right + 1,
                    gutter.left >= b.left - 1, box.scrollLeft > 0]);
            }));""")
        self.assertEqual(seen[0], long_line)
        seen = seen[1:]
        self.assertEqual(seen, [True, True, True])
        # A tapped entry shows all of it, and its lines come into view.
        self.driver.execute_script("window.scrollTo(0, 0)")
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#table-rows .row")
        rows[0].click()
        details = self.by_id("details")
        self.assertIn("Utility pack 2.04 - the latest version of the popular "
                      "compression toolkit, with many new features for everyone",
                      details.text)
        marked = self.driver.execute_script("""
            const row = document.querySelector('#line-rows .row.in-entry');
            const r = row.getBoundingClientRect();
            const b = document.getElementById('lines').getBoundingClientRect();
            return r.top >= b.top && r.bottom <= b.bottom &&
                   r.top >= 0 && r.bottom <= window.innerHeight;""")
        self.assertTrue(marked, "the marked lines are on the screen")
        self.driver.save_screenshot(str(WORK / "phone.png"))

    def test_accessibility(self):
        if AXE is None:
            self.skipTest("no axe-core given")
        for scheme in ("light", "dark"):
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            self.addCleanup(self.driver.execute_cdp_cmd,
                            "Emulation.setEmulatedMedia", {"features": []})
            for phone in (False, True):
                with self.subTest(scheme=scheme, phone=phone):
                    if phone:
                        self.on_phone(390)
                    self.open_page()
                    self.assertEqual(self.axe_findings(), [], "before a capture")
                    self.pick(EXAMPLE, COLOUR)
                    self.driver.find_elements(By.CSS_SELECTOR,
                                              "#table-rows .row")[1].click()
                    self.assertEqual(self.axe_findings(), [])
                    # The inputs follow the scheme.
                    colours = self.driver.execute_script("""
                        return ['search', 'format'].map((id) =>
                            getComputedStyle(document.getElementById(id))
                              .backgroundColor);""")
                    page = self.driver.execute_script(
                        "return getComputedStyle(document.body).backgroundColor")
                    self.assertEqual(colours, [page, page])
                    print("\naxe-core, %s, %s: no serious or critical finding"
                          % (scheme, "390 px" if phone else "1280 px"),
                          file=sys.stderr)
                    if phone:
                        self.driver.execute_cdp_cmd(
                            "Emulation.clearDeviceMetricsOverride", {})

    def test_a_hint_keeps_the_focus_near(self):
        self.open_page()
        self.pick(COLOUR)
        self.driver.execute_script(
            "document.getElementById('status').dataset.entries = '';")
        self.driver.find_element(By.CSS_SELECTOR, "#hints .hint-screen button").click()
        self.wait_for_entries()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"),
                         "screen")

    def fresh_browser(self):
        """A browser of its own for this test, so that what the tests
        before it left does not count in its memory."""
        self.driver, self.profile = start_browser(self.downloads)

        def close():
            self.driver.quit()
            shutil.rmtree(self.profile, ignore_errors=True)
            del self.driver, self.profile  # the class's browser again
        self.addCleanup(close)

    def test_large_capture_converts_in_the_worker(self):
        capture, entries = large_capture(WORK, 50 << 20)
        self.fresh_browser()
        self.open_page()
        # The longest stretch of work on the page's thread, from here on.
        self.driver.execute_script("""
            window.longest = 0;
            new PerformanceObserver((list) => {
              for (const e of list.getEntries()) {
                window.longest = Math.max(window.longest, e.duration);
              }
            }).observe({type: "longtask"});""")
        memory = memory_sampler(self.profile)
        started = time.time()
        self.by_id("files").send_keys(str(capture))
        # The progress bar shows and moves while the page answers at once,
        # and goes on answering when the entries arrive.
        WebDriverWait(self.driver, 20).until(
            lambda d: d.find_element(By.ID, "progress").get_attribute("value")
            not in (None, "0") or d.find_element(By.ID, "status").get_attribute(
                "data-entries"))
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
        self.assertEqual(self.wait_for_entries(timeout=300), entries)
        seconds = time.time() - started
        largest, total = memory()
        self.assertFalse(self.by_id("progress-box").is_displayed())
        # The table renders only what is visible.
        self.assertLess(len(self.table_rows()), 200)
        # Search and sort on the entries kept, timed on the page's thread.
        self.wait_for_ranks()
        timings = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const search = document.getElementById("search");
            const timed = (act) => {
              const t = performance.now();
              act();
              return performance.now() - t;
            };
            const type = (text) => timed(() => {
              search.value = text;
              search.dispatchEvent(new Event("input"));
            });
            const sort = (key) => timed(() => document.querySelector(
                ".head button[data-key='" + key + "']").click());
            const kept = Number(document.getElementById("count").textContent
                                .replace(/[^0-9]/g, ""));
            const result = {kept, search: type("number 777 of"), count:
                document.getElementById("count").textContent};
            result.clear = type("");
            result.size = sort("size");
            result.date = sort("date");
            result.name = sort("name");
            result.dateAgain = sort("date");
            done(result);
        """)
        self.assertEqual(timings["count"], "250 of 250,000 entries")
        # An entry whose lines are past those kept says so.
        note = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            document.querySelector(".head button[data-key='name']").click();
            const box = document.getElementById("table");
            box.scrollTop = box.scrollHeight;
            requestAnimationFrame(() => requestAnimationFrame(() => {
              const rows = document.querySelectorAll("#table-rows .row");
              rows[rows.length - 1].click();
              done(document.getElementById("details").textContent);
            }));""")
        self.assertIn("Its lines are not shown", note)
        native = native_seconds(capture)
        page = int(self.by_id("status").get_attribute("data-milliseconds")) / 1000
        converting = int(self.by_id("status").get_attribute("data-converting")) / 1000
        report = ("\n50 MB capture: %s\n  in the page: %.2f s to the table shown "
                  "(%.2f s converting in the worker; %.2f s from picking the file "
                  "as the test sees it)" % (self.by_id("status").text, page,
                                            converting, seconds))
        if native:
            report += ("\n  native: %.2f s on one core, %.2f s on all (the page "
                       "%.1fx the one core)" % (native[0], native[1], page / native[0]))
        report += ("\n  peak memory: %.0f MB in the largest process, %.0f MB in all"
                   "\n  longest task on the page's thread: %.0f ms"
                   "\n  on %s kept entries: search %.0f ms, sort by size %.0f ms, "
                   "by date %.0f ms, by name %.0f ms"
                   % (largest / 1024, total / 1024,
                      self.driver.execute_script("return window.longest"),
                      "{:,}".format(timings["kept"]), timings["search"],
                      timings["size"], timings["date"], timings["name"]))
        print(report, file=sys.stderr)
        # For the CI's log, which shows no output of a test that passes.
        (WORK / "figures.txt").write_text(report.lstrip("\n") + "\n")

    def test_a_new_option_ends_the_running_conversion(self):
        capture, entries = large_capture(WORK, 50 << 20)
        self.open_page()
        self.by_id("files").send_keys(str(capture))
        WebDriverWait(self.driver, 20).until(
            lambda d: d.find_element(By.ID, "progress").get_attribute("value")
            not in (None, "0") or d.find_element(By.ID, "status").get_attribute(
                "data-entries"))
        self.driver.execute_script("""
            const format = document.getElementById("format");
            format.value = "csv";
            format.dispatchEvent(new Event("change"));""")
        self.assertEqual(self.wait_for_entries(timeout=300), entries)
        # The csv was kept from the conversion that came to an end: its
        # download converts nothing again.
        self.driver.find_element(
            By.CSS_SELECTOR, "#downloads button[data-format='csv']").click()
        self.assertNotIn("Converting", self.by_id("status").text)
        if NATIVE:
            self.assertEqual(self.download("csv"), native_output("csv", capture))


def resident_kib(profile):
    """The resident sizes of the browser's processes (those started with
    the profile PROFILE), in KiB."""
    sizes = []
    for proc in pathlib.Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            if profile not in (proc / "cmdline").read_bytes().decode(errors="replace"):
                continue
            for line in (proc / "status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    sizes.append(int(line.split()[1]))
        except OSError:
            continue
    return sizes


def memory_sampler(profile):
    """Samples the browser's memory until the function returned is called;
    that gives the peaks, in KiB: of the largest process and of all."""
    peak = {"largest": 0, "sum": 0}
    running = threading.Event()
    running.set()

    def sample():
        while running.is_set():
            sizes = resident_kib(profile)
            peak["sum"] = max(peak["sum"], sum(sizes))
            peak["largest"] = max(peak["largest"], max(sizes, default=0))
            time.sleep(0.05)

    thread = threading.Thread(target=sample, daemon=True)
    thread.start()

    def stop():
        running.clear()
        thread.join()
        return peak["largest"], peak["sum"]
    return stop


def native_output(fmt, *captures):
    """What the native program writes in the format FMT for CAPTURES, each
    named as the page names a file it is given: by its name alone."""
    with tempfile.TemporaryDirectory(dir=WORK) as scratch:
        for capture in captures:
            os.symlink(capture, os.path.join(scratch, capture.name))
        subprocess.run([NATIVE, "-q", "-f", fmt] + [c.name for c in captures],
                       cwd=scratch, check=True)
        return (pathlib.Path(scratch) / FORMATS[fmt]).read_bytes()


def native_seconds(capture):
    """The native program's best times of three on CAPTURE, writing the
    listing to a file: on one core (as the page's worker has) and on all of
    them; or None."""
    if not NATIVE:
        return None
    times = []
    with tempfile.TemporaryDirectory(dir=WORK) as scratch:
        allowed = sorted(os.sched_getaffinity(0))
        for cores in (str(allowed[0]), ",".join(map(str, allowed))):
            best = None
            for _ in range(3):
                started = time.perf_counter()
                subprocess.run(["taskset", "-c", cores, NATIVE, "-q", str(capture)],
                               cwd=scratch, check=True)
                elapsed = time.perf_counter() - started
                best = elapsed if best is None else min(best, elapsed)
            times.append(best)
    return times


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
