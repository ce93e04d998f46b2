"""The manual's recipes for reading the fleet's two TSV summaries, run as
the page prints them: the expression for Python's csv module or for pandas
is taken from nimbrel-fleet(1), its roff escapes undone, and evaluated on
both summaries of a small fleet run, whose fields begin with a double quote
and hold a TAB and a backslash. After the four escapes of the summaries are
undone in each field, as the page says, every row must be the one written
here by hand (the two times of each node only in their form).

Usage: python3 tsv_recipes_test.py csv|pandas PAGE FLEET_PROGRAM
"""

import csv  # noqa: F401 - the csv recipe names it
import os
import re
import subprocess
import sys
import tempfile

reader, page, program = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])

INVENTORY = r"""admin id=ops password=Secret-1
node name=ledger
filespace name="\"Q1 sales" type=API:SALES unicode=1
backup hl=/2024 ll=/q1.dmp idlo=11 sizelo=1048576 comp=1 enc=0x04
archive hl=/2023 ll=/year-end.arc idlo=21 sizehi=1 sizelo=0 comp=1 enc=0x04
filespace name="/tab\there" type=API:HR unicode=0
backup hl=/staff ll=/list.csv idlo=31 state=2 sizelo=4096 comp=0 enc=0x0C
filespace name=/var type=UNIX
"""
# ledger is on the server; the other two are refused at the sign-on.
NODES = 'ledger\n"unknown\nback\\slash\n'

TIME = "<a time such as 2026-12-13T04:05:06Z>"
REFUSED = "nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node name"
EXPECTED = {
    "nimbrel_fleet_nodes.tsv": [
        ["node", "status", "message", "file_spaces", "des56_backup", "des56_archive", "report",
         "des56_backup_active", "des56_backup_inactive", "des56_backup_bytes",
         "des56_archive_bytes", "file_spaces_skipped", "started", "finished", "rc",
         "des56_backup_active_bytes", "des56_backup_inactive_bytes", "nothing_matched",
         "objects_scanned"],
        ["ledger", "ok", "", "2", "2", "1", "nimbrel_report_ledger.txt", "1", "1", "1052672",
         "4294967296", "1", TIME, TIME, "", "1048576", "4096", "no", "3"],
        ['"unknown', "failed", REFUSED, "", "", "", 'nimbrel_report_"unknown.txt', "", "", "", "",
         "", TIME, TIME, "9010", "", "", "no", ""],
        ["back\\slash", "failed", REFUSED, "", "", "", "nimbrel_report_back\\slash.txt", "", "",
         "", "", "", TIME, TIME, "9010", "", "", "no", ""],
    ],
    "nimbrel_fleet_filespaces.tsv": [
        ["node", "file_space", "type", "unicode", "des56_backup", "des56_archive",
         "des56_backup_active", "des56_backup_inactive", "des56_backup_bytes",
         "des56_archive_bytes", "surveyed", "des56_backup_active_bytes",
         "des56_backup_inactive_bytes"],
        ["ledger", '"Q1 sales', "API:SALES", "YES", "1", "1", "1", "0", "1048576", "4294967296",
         "yes", "1048576", "0"],
        ["ledger", "/tab\there", "API:HR", "NO", "1", "0", "0", "1", "4096", "0", "yes", "0",
         "4096"],
        ["ledger", "/var", "UNIX", "YES", "", "", "", "", "", "", "no", "", ""],
    ],
}


def recipe(text, call):
    """The expression of the .nf block of the page that holds `call`."""
    blocks = re.findall(r"^\.nf\n(.*?)^\.fi$", text, re.M | re.S)
    found = [block for block in blocks if call in block]
    if len(found) != 1:
        sys.exit(f"FAILED: the page has {len(found)} recipes with {call}, not one")
    return found[0].replace("\\e", "\\").replace("\\-", "-").strip()


def undo_escapes(field):
    """A field as it was before the summary escaped it."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m[1], m[1]), field)


with open(page, encoding="utf-8") as f:
    expression = recipe(f.read(), "csv.reader(" if reader == "csv" else "pandas.read_csv(")
namespace = {"csv": csv}
if reader == "pandas":
    import pandas

    namespace["pandas"] = pandas

failed = False
with tempfile.TemporaryDirectory(prefix="nimbrel-tsv-") as work:
    with open(os.path.join(work, "server.inv"), "w", encoding="utf-8") as f:
        f.write(INVENTORY)
    with open(os.path.join(work, "nodes.txt"), "w", encoding="utf-8") as f:
        f.write(NODES)
    environment = {k: v for k, v in os.environ.items() if not k.startswith("HVNSIM_")}
    environment.update(HVNSIM_SERVER="server.inv", NIMBREL_PASSWORD="Secret-1")
    run = subprocess.run([program, "-o", "out", "ops", "*", "nodes.txt"], cwd=work,
                         env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=20, check=False)
    if run.returncode != 1:
        sys.exit(f"FAILED: the fleet ended with {run.returncode}: {run.stderr!r}")
    os.chdir(os.path.join(work, "out"))
    for summary, expected in EXPECTED.items():
        read = eval(expression.replace("nimbrel_fleet_nodes.tsv", summary), namespace)
        if reader == "pandas":
            rows = [list(read.columns)] + [[str(value) for value in row]
                                           for row in read.itertuples(index=False)]
        else:
            rows = list(read)
        rows = [[undo_escapes(field) for field in row] for row in rows]
        for row in rows[1:]:
            if summary == "nimbrel_fleet_nodes.tsv" and len(row) == len(expected[0]):
                for at in (12, 13):
                    if re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", row[at]):
                        row[at] = TIME
        if rows != expected:
            failed = True
            print(f"FAILED: {summary} read with {reader} as the manual says:")
            for got in rows:
                print(f"    {got!r}")
            print("  expected:")
            for row in expected:
                print(f"    {row!r}")

print(f"{expression}\n{'failed' if failed else 'read both summaries as written'}")
sys.exit(1 if failed else 0)
