"""Measures the page on one capture: the time from picking it to the table
shown, and the peak memory of the browser's processes meanwhile (the sum of
their resident sizes, and the largest one).

Usage: measure.py PAGE CAPTURE WORK_DIR
"""
import pathlib
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from page_test import start_browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402


def resident_kib(profile):
    """The resident sizes of the browser's processes, in KiB."""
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


def main(page, capture, work):
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    driver, profile = start_browser(work)
    try:
        driver.get(pathlib.Path(page).resolve().as_uri())
        peak = {"sum": 0, "largest": 0}
        running = True

        def sample():
            while running:
                sizes = resident_kib(profile)
                peak["sum"] = max(peak["sum"], sum(sizes))
                peak["largest"] = max(peak["largest"], max(sizes, default=0))
                time.sleep(0.1)

        sampler = threading.Thread(target=sample)
        sampler.start()
        started = time.time()
        driver.find_element(By.ID, "files").send_keys(str(pathlib.Path(capture).resolve()))
        WebDriverWait(driver, 1800).until(
            lambda d: d.find_element(By.ID, "status").get_attribute("data-entries"))
        seconds = time.time() - started
        time.sleep(1)
        running = False
        sampler.join()
        size = pathlib.Path(capture).stat().st_size
        print("capture: %.0f MB" % (size / 1048576))
        print("status: " + driver.find_element(By.ID, "status").text)
        print("picked to table: %.1f s (%.1f MB/s)" % (seconds, size / 1048576 / seconds))
        print("peak resident memory: %.0f MB in all, %.0f MB in the largest process"
              % (peak["sum"] / 1024, peak["largest"] / 1024))
    finally:
        driver.quit()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
