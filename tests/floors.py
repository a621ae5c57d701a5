#!/usr/bin/env python3
"""Folders depend one way: each folder of the system includes only itself and the folders below it
(see ARCHITECTURE.md). A program's main.cpp may also reach the host backends. Exits 1, naming each
include that climbs or crosses, when one does."""
import pathlib
import re
import sys

BELOW = {
    "pc": set(),
    "pc/host": {"pc"},
    "config": {"pc"},
    "elements": set(),
    "api": {"config", "pc"},
    "resident": {"pc"},
    "radio": {"resident", "config", "pc"},
    "tsr": {"radio", "resident", "config", "api", "pc"},
    "cli": {"elements", "config", "api", "pc"},
    "orbit": {"elements", "config", "api", "pc"},
    "sim": {"config", "pc"},
    "keys": {"pc"},
}
PROGRAM_EXTRA = {"pc/host"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)/[^/"]+"', re.MULTILINE)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = []
    for folder, allowed in BELOW.items():
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            reach = allowed | {folder}
            if source.name == "main.cpp":
                reach = reach | PROGRAM_EXTRA
            for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
                if included not in reach:
                    faults.append(f"{source.relative_to(root)} includes {included}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
