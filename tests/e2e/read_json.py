#!/usr/bin/env python3
"""Reads a JSON document with Python's own parser, strictly, and prints
each value on a line of its own as PATH = VALUE, in the document's order,
so that a test compares it with lines written by hand.

Numbers must be JSON integers (a count written as text or with a fraction
fails); a value under a key named "started" or "finished" that is a UTC
time to the second prints as <UTC>, since it changes with each run."""
import json
import re
import sys

UTC = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")


def refuse_constant(name):
    raise ValueError("not JSON: " + name)


def walk(path, value, out):
    if isinstance(value, dict):
        if not value:
            out.append(f"{path} = {{}}")
        for key, item in value.items():
            walk(f"{path}.{key}" if path else key, item, out)
    elif isinstance(value, list):
        if not value:
            out.append(f"{path} = []")
        for index, item in enumerate(value):
            walk(f"{path}[{index}]", item, out)
    elif isinstance(value, float):
        raise ValueError(f"{path}: a number with a fraction: {value!r}")
    elif isinstance(value, str) and path.rsplit(".", 1)[-1] in ("started", "finished") \
            and UTC.match(value):
        out.append(f"{path} = <UTC>")
    else:
        out.append(f"{path} = {json.dumps(value, ensure_ascii=False)}")


def main():
    with open(sys.argv[1], "rb") as stream:
        raw = stream.read()
    document = json.loads(raw.decode("utf-8", errors="strict"),
                          parse_constant=refuse_constant)
    lines = []
    walk("", document, lines)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
