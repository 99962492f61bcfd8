#!/usr/bin/python3
"""The module's folders keep their rooms: the frame includes no header of another module folder
(what it needs from them it declares, and they define it), and no two module folders include
each other's headers, directly or through a third. A bare include names a header of the
including file's own folder first, then of whichever module folder holds it.

Usage: module_rooms.py REPOSITORY"""
import os
import re
import sys

FOLDERS = ["frame", "underlay", "markup", "pdfimport", "KyPDFtoZYL"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def edges(repo):
    """{folder: {other folder: first 'file:line: include' that makes the edge}}."""
    names = {f: set(os.listdir(os.path.join(repo, f))) for f in FOLDERS}
    found = {f: {} for f in FOLDERS}
    for folder in FOLDERS:
        for name in sorted(names[folder]):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            with open(os.path.join(repo, folder, name), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match or match.group(1) in names[folder]:
                        continue
                    for other in FOLDERS:
                        if match.group(1) in names[other]:
                            found[folder].setdefault(other, f"{folder}/{name}:{number}: {match.group(1)}")
    return found


def main():
    graph = edges(sys.argv[1])
    faults = [f"the frame includes {other}: {where}" for other, where in graph["frame"].items()]
    for start in FOLDERS:
        # Folders reachable from start; a way back to start is a cycle.
        seen, todo = set(), list(graph[start])
        while todo:
            folder = todo.pop()
            if folder not in seen:
                seen.add(folder)
                todo.extend(graph[folder])
        if start in seen:
            faults.append(f"{start} is on an include cycle: " + "; ".join(graph[start].values()))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
