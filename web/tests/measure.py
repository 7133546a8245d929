"""Measures the page on one capture: the time from picking it to the table
shown, and the peak memory of the browser's processes meanwhile (the sum of
their resident sizes, and the largest one).

Usage: measure.py PAGE CAPTURE WORK_DIR
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from page_test import memory_sampler, start_browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402


def main(page, capture, work):
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    driver, profile = start_browser(work)
    try:
        driver.get(pathlib.Path(page).resolve().as_uri())
        memory = memory_sampler(profile)
        started = time.time()
        driver.find_element(By.ID, "files").send_keys(str(pathlib.Path(capture).resolve()))
        WebDriverWait(driver, 1800).until(
            lambda d: d.find_element(By.ID, "status").get_attribute("data-entries"))
        seconds = time.time() - started
        time.sleep(1)
        largest, total = memory()
        size = pathlib.Path(capture).stat().st_size
        print("capture: %.0f MB" % (size / 1048576))
        print("status: " + driver.find_element(By.ID, "status").text)
        print("picked to table: %.1f s (%.1f MB/s)" % (seconds, size / 1048576 / seconds))
        print("peak resident memory: %.0f MB in all, %.0f MB in the largest process"
              % (total / 1024, largest / 1024))
    finally:
        driver.quit()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
