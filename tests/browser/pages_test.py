"""The fleet's two pages, opened in headless Chromium through its driver:
each loads without a script error, the node table sorts when a heading is
clicked, the history's chart has one point per run, and a node named like
a script shows as text and runs nothing.

Usage: pages_test.py NIMBREL_FLEET. Exits 77 (skipped) with a message when
Chromium or its driver is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

HOSTILE = "<script>window.ran=1;alert(1)</script>"
HOSTILE_TOO = "<svg/onload=window.ran=2>"
PASSWORD = "Pg-71!fell"


def server(payroll_objects):
    """Three nodes, two of them named to run a script if they were not escaped."""
    lines = [
        "admin id=ops password=" + PASSWORD,
        "node name=ledger",
        "filespace name=/S type=API:S",
        "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4",
        "backup hl=/a ll=/c idlo=2 sizelo=50 enc=4 state=2",
        "node name=" + HOSTILE,
        "filespace name=/H type=API:H",
        "archive hl=/h ll=/i idlo=3 sizelo=3000 enc=4",
        "node name=" + HOSTILE_TOO,
        "filespace name=/P type=API:P",
    ]
    for i in range(payroll_objects):
        lines.append("backup hl=/p ll=/q%d idlo=%d sizelo=700 enc=4" % (i, 10 + i))
    return "\n".join(lines) + "\n"


def run_fleet(fleet, work, inventory):
    with open(os.path.join(work, "server.txt"), "w") as f:
        f.write(inventory)
    env = dict(os.environ, HVNSIM_SERVER=os.path.join(work, "server.txt"),
               NIMBREL_PASSWORD=PASSWORD)
    done = subprocess.run([fleet, "--runs", "root", "ops", "*", "nodes.txt"], cwd=work, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if done.returncode != 0:
        sys.exit("nimbrel-fleet ended with %d: %s" % (done.returncode, done.stderr.decode()))


def browser():
    chromium = shutil.which("chromium")
    driver = shutil.which("chromedriver")
    if chromium is None or driver is None:
        print("skipped: Debian's chromium and chromium-driver are not installed; "
              "see scripts/prereqs.sh")
        sys.exit(77)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service(driver), options=options)
    except WebDriverException as error:
        print("skipped: Chromium does not start here: %s" % error.msg)
        sys.exit(77)


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def open_page(driver, path):
    driver.get("file://" + path)
    try:
        alert = driver.switch_to.alert
        check(False, "%s: an alert opened: %s" % (path, alert.text))
        alert.accept()
    except NoAlertPresentException:
        pass
    errors = [entry["message"] for entry in driver.get_log("browser")
              if entry["level"] in ("SEVERE", "WARNING")]
    check(errors == [], "%s: the browser's log has errors: %s" % (path, errors))
    check(driver.execute_script("return window.ran === undefined"),
          "%s: a node's name ran as a script" % path)


def column(driver, table, index):
    return [row.find_elements(By.TAG_NAME, "td")[index].text
            for row in driver.find_elements(By.CSS_SELECTOR, "#%s tbody tr" % table)]


def heading(driver, table, text):
    for th in driver.find_elements(By.CSS_SELECTOR, "#%s thead th" % table):
        if th.text.startswith(text):
            return th
    raise AssertionError("no heading %r in #%s" % (text, table))


def run_page(driver, root):
    page = os.path.realpath(os.path.join(root, "latest", "nimbrel_fleet.html"))
    open_page(driver, page)
    names = column(driver, "nodes", 0)
    check(names == ["ledger", HOSTILE, HOSTILE_TOO],
          "the node table lists the nodes as text in the list's order: %s" % names)
    heading(driver, "nodes", "Node").click()
    check(column(driver, "nodes", 0) == sorted(names),
          "a click on Node sorts by name: %s" % column(driver, "nodes", 0))
    heading(driver, "nodes", "Node").click()
    check(column(driver, "nodes", 0) == sorted(names, reverse=True),
          "a second click sorts the other way: %s" % column(driver, "nodes", 0))
    heading(driver, "nodes", "DES-56 backup").click()
    check(column(driver, "nodes", 3) == ["0", "2", "3"],
          "a click on DES-56 backup sorts by the count: %s" % column(driver, "nodes", 3))
    heading(driver, "nodes", "DES-56 bytes").click()
    check(column(driver, "nodes", 7) == ["150 B", "2.1 KiB", "2.9 KiB"],
          "a click on DES-56 bytes sorts by the bytes, not their text: %s"
          % column(driver, "nodes", 7))
    totals = driver.find_element(By.ID, "totals").text
    check("Backup, inactive 1" in totals, "the totals show the inactive objects: %r" % totals)
    check(driver.find_element(By.ID, "changes") is not None, "the changes are on the page")


def history_page(driver, root):
    open_page(driver, os.path.join(root, "index.html"))
    for chart in ("objects", "bytes"):
        points = driver.find_elements(By.CSS_SELECTOR, "svg#%s circle.all" % chart)
        check(len(points) == 2, "the %s chart has one point per run: %d" % (chart, len(points)))
    runs = driver.find_elements(By.CSS_SELECTOR, "#runs tbody tr")
    check(len(runs) == 2, "the table has a row per run: %d" % len(runs))
    links = driver.find_elements(By.CSS_SELECTOR, "#runs tbody a")
    check(len(links) == 2, "each run links to its page: %d" % len(links))
    projection = driver.find_element(By.ID, "projection").text
    check("would be gone about" in projection,
          "the figures fell: the end is projected: %r" % projection)
    links[0].click()
    check(driver.title.startswith("nimbrel-fleet: the run of"), "the link opens the run's page")


def main():
    fleet = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="nimbrel-pages-")
    try:
        with open(os.path.join(work, "nodes.txt"), "w") as f:
            f.write("ledger\n%s\n%s\n" % (HOSTILE, HOSTILE_TOO))
        run_fleet(fleet, work, server(5))
        # The next run in a folder of its own: one named by the next second.
        now = int(time.time())
        while int(time.time()) == now:
            time.sleep(0.02)
        run_fleet(fleet, work, server(3))
        driver = browser()
        try:
            root = os.path.join(work, "root")
            run_page(driver, root)
            history_page(driver, root)
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work)
    if failures:
        sys.exit(1)
    print("the pages load without a script error, sort, chart each run and run no node name")


main()
