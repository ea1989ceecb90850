#!/usr/bin/python3
"""Prints what a screen reader learns of a running program through AT-SPI.

Usage: accessible_tree.py PID

Writes one JSON object per line for every accessible object of the program
whose process id is PID, depth first: its depth, role, name, description,
states (such as "showing"), relations (type and the names of the targets) and,
for an object with text, its character count and its first 65536 characters.
Prints nothing when the program has not joined the accessibility bus yet.
"""

import json
import sys

import pyatspi


def relations(node):
    found = []
    for relation in node.getRelationSet():
        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
        found.append({
            "type": relation.getRelationType().value_nick,
            "targets": [target.name for target in targets if target is not None],
        })
    return found


def walk(node, depth):
    entry = {
        "depth": depth,
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "states": [pyatspi.stateToString(state) for state in node.getState().getStates()],
        "relations": relations(node),
    }
    try:
        text = node.queryText()
    except NotImplementedError:
        text = None
    if text is not None:
        entry["characters"] = text.characterCount
        entry["text"] = text.getText(0, min(text.characterCount, 65536))
    yield entry
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.get_process_id() == pid:
            for entry in walk(application, 0):
                print(json.dumps(entry))


if __name__ == "__main__":
    main()
