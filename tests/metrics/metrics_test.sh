#!/bin/sh
# The fleet's metrics through Prometheus' own tools: runs metrics_test.py
# with the system's python3; it skips (77) with a message where promtool or
# node_exporter is missing.
# Usage: metrics_test.sh NIMBREL_FLEET
set -u
here=$(dirname "$0")
exec python3 "$here/metrics_test.py" "$@" "$here/alerts_test.yml"
