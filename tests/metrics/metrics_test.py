"""The fleet's metrics read by Prometheus' own tools: the file that
--metrics writes passes `promtool check metrics`, node_exporter's textfile
collector (started here on a loopback port) serves it without a scrape
error, and the values it serves are those of the run's node summary. The
example alert rule is checked and tested with promtool.

Usage: metrics_test.py NIMBREL_FLEET RULES_TEST. Exits 77 (skipped) with a
message when promtool or node_exporter is missing.
"""
import csv
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

PASSWORD = "Mx-5!tarn"
ODD = 'qu"ote\\back'  # a node named with a double quote and a backslash
EXPORTER = "/usr/bin/prometheus-node-exporter"

INVENTORY = "\n".join([
    "admin id=ops password=" + PASSWORD,
    "node name=ledger",
    "filespace name=/S type=API:S",
    "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4",
    "backup hl=/a ll=/c idlo=2 sizelo=50 enc=4 state=2",
    "archive hl=/a ll=/d idlo=3 sizelo=1000 enc=4",
    'node name="qu\\"ote\\\\back"',  # ODD, quoted as the inventory takes it
    "filespace name=/Q type=API:Q",
    "archive hl=/q ll=/r idlo=4 sizelo=3000 enc=4",
    "node name=payroll fs-end=9999",
    "filespace name=/P type=API:P",
]) + "\n"

# Each family of a node's figure, its own label, and the node summary's column.
FIGURES = [
    ("nimbrel_fleet_des56_objects", {"kind": "backup"}, "des56_backup"),
    ("nimbrel_fleet_des56_objects", {"kind": "archive"}, "des56_archive"),
    ("nimbrel_fleet_des56_backup_objects", {"state": "active"}, "des56_backup_active"),
    ("nimbrel_fleet_des56_backup_objects", {"state": "inactive"}, "des56_backup_inactive"),
    ("nimbrel_fleet_des56_bytes", {"kind": "backup"}, "des56_backup_bytes"),
    ("nimbrel_fleet_des56_bytes", {"kind": "archive"}, "des56_archive_bytes"),
    ("nimbrel_fleet_des56_backup_bytes", {"state": "active"}, "des56_backup_active_bytes"),
    ("nimbrel_fleet_des56_backup_bytes", {"state": "inactive"}, "des56_backup_inactive_bytes"),
    ("nimbrel_fleet_node_objects_scanned", {}, "objects_scanned"),
]


def fail(message):
    sys.exit("FAILED: " + message)


def parse_labels(text):
    """The labels of `a="x",b="y"`, escapes undone, as a sorted tuple."""
    labels = []
    at = 0
    while at < len(text):
        eq = text.index("=", at)
        name = text[at:eq].strip(", ")
        value = ""
        at = eq + 2  # past ="
        while text[at] != '"':
            if text[at] == "\\":
                value += {"n": "\n"}.get(text[at + 1], text[at + 1])
                at += 2
            else:
                value += text[at]
                at += 1
        labels.append((name, value))
        at += 1
    return tuple(sorted(labels))


def samples(text):
    """The samples of an exposition, by name and labels, whatever their order."""
    found = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            key, _, value = line.rpartition(" ")
            name, _, labels = key.partition("{")
            found[(name, parse_labels(labels[:-1]))] = value
    return found


def key(name, **labels):
    return (name, tuple(sorted(labels.items())))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def scrape(port, limit=30):
    """The exporter's page, once it answers; fails after `limit` seconds."""
    deadline = time.monotonic() + limit
    while True:
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/metrics" % port, timeout=5) as page:
                return page.read().decode()
        except OSError:
            if time.monotonic() > deadline:
                fail("node_exporter did not answer on port %d" % port)
            time.sleep(0.1)


def main():
    fleet, rules_test = sys.argv[1], sys.argv[2]
    promtool = shutil.which("promtool")
    if promtool is None or not os.access(EXPORTER, os.X_OK):
        print("skipped: Debian's prometheus (promtool) and prometheus-node-exporter are not "
              "installed; see scripts/prereqs.sh")
        return 77
    checked = subprocess.run([promtool, "test", "rules", rules_test], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=60)
    if checked.returncode != 0:
        fail("promtool test rules: " + checked.stdout.decode())

    work = tempfile.mkdtemp()
    try:
        textfiles = os.path.join(work, "textfile")
        os.mkdir(textfiles)
        with open(os.path.join(work, "server.txt"), "w") as f:
            f.write(INVENTORY)
        with open(os.path.join(work, "nodes.txt"), "w") as f:
            f.write("ledger\n" + ODD + "\npayroll\n")
        env = dict(os.environ, HVNSIM_SERVER=os.path.join(work, "server.txt"),
                   NIMBREL_PASSWORD=PASSWORD)
        metrics = os.path.join(textfiles, "nimbrel.prom")
        done = subprocess.run([fleet, "--metrics", metrics, "-o", "out", "ops", "*", "nodes.txt"],
                              cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
        if done.returncode != 1:  # payroll fails its enumeration
            fail("nimbrel-fleet ended with %d: %s" % (done.returncode, done.stderr.decode()))
        if os.listdir(textfiles) != ["nimbrel.prom"]:
            fail("the textfile folder holds %s" % os.listdir(textfiles))
        with open(metrics, "rb") as f:
            written = f.read()
        lint = subprocess.run([promtool, "check", "metrics"], input=written,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        if lint.returncode != 0:
            fail("promtool check metrics: " + lint.stdout.decode())

        port = free_port()
        exporter = subprocess.Popen(
            [EXPORTER, "--web.listen-address=127.0.0.1:%d" % port, "--collector.disable-defaults",
             "--collector.textfile", "--collector.textfile.directory=" + textfiles],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            served = samples(scrape(port))
        finally:
            exporter.terminate()
            exporter.wait(timeout=30)

        if served.get(key("node_textfile_scrape_error")) != "0":
            fail("node_exporter could not read the file: %s" %
                 served.get(key("node_textfile_scrape_error")))
        with open(os.path.join(work, "out", "nimbrel_fleet_nodes.tsv"), newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
        if len(rows) != 3 or rows[0]["node"] != "ledger" or rows[2]["node"] != "payroll":
            fail("the node summary names %s" % [row["node"] for row in rows])
        names = ["ledger", ODD, "payroll"]
        compared = 0
        for name, row in zip(names, rows):
            for family, labels, column in FIGURES:
                sample = key(family, node=name, **labels)
                want = row[column]
                got = served.get(sample)
                if want == "" and got is not None:
                    fail("%s is served as %s though the summary does not know it" % (sample, got))
                if want != "" and (got is None or float(got) != float(want)):
                    fail("%s is served as %s, the summary says %s" % (sample, got, want))
                compared += want != ""
        if compared != 18:
            fail("%d figures compared, 18 expected" % compared)
        for sample, want in [(key("nimbrel_fleet_nodes", status="ok"), 2),
                             (key("nimbrel_fleet_nodes", status="failed"), 1),
                             (key("nimbrel_fleet_run_completed"), 1),
                             (key("nimbrel_fleet_run_info", admin_id="ops", pattern="*"), 1),
                             (key("nimbrel_fleet_objects_scanned"),
                              sum(int(row["objects_scanned"]) for row in rows
                                  if row["objects_scanned"]))]:
            if served.get(sample) is None or float(served[sample]) != want:
                fail("%s is served as %s, not %s" % (sample, served.get(sample), want))
        for name in ["nimbrel_fleet_run_start_timestamp_seconds",
                     "nimbrel_fleet_run_end_timestamp_seconds",
                     "nimbrel_fleet_last_complete_run_end_timestamp_seconds"]:
            if abs(float(served.get(key(name), "0")) - time.time()) > 3600:
                fail("%s is %s, not the time of the run" % (name, served.get(key(name))))
        print("ok: %d figures of 3 nodes served as the node summary has them" % compared)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
