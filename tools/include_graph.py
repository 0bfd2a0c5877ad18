#!/usr/bin/env python3
"""The room-level include graph of the game's sources, and a check that it keeps to the floors.

    tools/include_graph.py              prints which room includes which, and how often
    tools/include_graph.py --check      also exits 1 naming every include that points up or
                                        sideways, every include cycle, and every hand-written
                                        prototype of a function that another room defines
    tools/include_graph.py --self-test  runs the check on small trees with known faults

Rooms stand on floors and include only the floors below them; rooms on one floor do not include
each other. A prototype written into a .cpp in place of the other room's header hides the arrow
from this graph, so it counts as a fault too.
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

FLOORS_FILE = Path(__file__).resolve().parent / "floors.txt"


def read_floors(path):
    """([[room, ...] a floor, highest first], [folders that are not rooms]) from the floors file."""
    floors, outside = [], []
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("outside:"):
            outside.extend(line[len("outside:"):].split())
        else:
            floors.append(line.split())
    return floors, outside


FLOORS, OUTSIDE = read_floors(FLOORS_FILE)
ROOMS = [room for floor in FLOORS for room in floor]
FLOOR_OF = {room: len(FLOORS) - i for i, floor in enumerate(FLOORS) for room in floor}
# Downward arrows that are faults all the same: the puzzle's rules say what happened, and the
# screens turn that into sounds and particles.
FORBIDDEN = {
    ("puzzle", "fx"): "the puzzle's rules report what happened; the screens play the effects",
    ("puzzle", "audio"): "the puzzle's rules report what happened; the screens play the sounds",
}
# The tower generator makes plain data from a seed: no screen, no GL, no sound, no devices.
for _room in ("fx", "audio", "graphics", "platform/gl", "platform/sound", "devices"):
    FORBIDDEN[("generator", _room)] = "the generator makes plain data; it draws and plays nothing"

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)


def room_of(path):
    """The listed room a path lies in: the longest listed folder it starts with."""
    best = None
    for room in ROOMS:
        if path.startswith(room + "/") and (best is None or len(room) > len(best)):
            best = room
    return best


def without_comments(text):
    """The text with comments, string and character literals blanked; lines keep their numbers."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c == '"' or c == "'":
            # Raw strings are rare enough in this tree to read as plain ones.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def skipped(relative):
    """Whether a folder is none of the source's own: a build tree, a hidden one, or listed outside."""
    first = relative.parts[0] if relative.parts else ""
    return first.startswith((".", "build")) or first in OUTSIDE


def read_sources(root):
    """({relative path: text} of every source file in the rooms, [folders of source on no floor])."""
    sources = {}
    unlisted = set()
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root)
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file() or skipped(relative):
            continue
        name = relative.as_posix()
        if room_of(name) is None:
            unlisted.add(relative.parent.as_posix())
        else:
            sources[name] = path.read_text(errors="replace")
    return sources, sorted(unlisted)


def includes_of(text):
    """[(line, included path)] of the quoted includes outside comments."""
    code = without_comments(text).split("\n")
    original = text.split("\n")
    found = []
    for number, line in enumerate(code, 1):
        # The blanking leaves the quotes empty, so the name comes from the line as written.
        if re.match(r'[ \t]*#[ \t]*include[ \t]*""', line):
            name = INCLUDE.match(original[number - 1])
            if name:
                found.append((number, name.group(1)))
    return found


# Namespace-scope function declarations and definitions.

TOKEN = re.compile(r'[A-Za-z_]\w*|::|->|""|\'\'|\d[\w.]*|\S')
DECLARATION_STARTERS = {"using", "typedef", "static_assert", "namespace", "friend"}
TYPE_KEYWORDS = {"class", "struct", "union", "enum"}


def tokens_of(text):
    """[(line, token)] of the code, preprocessor lines left out."""
    code = without_comments(text)
    lines = code.split("\n")
    result = []
    continued = False
    for number, line in enumerate(lines, 1):
        directive = continued or line.lstrip().startswith("#")
        continued = directive and line.rstrip().endswith("\\")
        if directive:
            continue
        result.extend((number, token) for token in TOKEN.findall(line))
    return result


def function_name(statement):
    """(name as written, line) of the function a namespace-scope statement declares or defines,
    "static" for one of this file only, None for anything else. The statement runs up to its ';'
    or its body's '{'."""
    words = [token for _, token in statement]
    if not words or words[0] in DECLARATION_STARTERS:
        return None
    depth_angle = 0
    for i, word in enumerate(words):
        if word == "=":
            return None  # a variable with an initializer
        if word == "<":
            depth_angle += 1
        elif word == ">":
            depth_angle = max(0, depth_angle - 1)
        elif word == "(" and depth_angle == 0:
            if i == 0 or not re.match(r"[A-Za-z_]\w*$", words[i - 1]):
                return None  # a pointer to a function, a cast, an attribute
            if words[i - 1] in TYPE_KEYWORDS or words[i - 1] in {"decltype", "alignas", "sizeof"}:
                return None
            start = i - 1
            while start >= 2 and words[start - 1] == "::" and re.match(r"\w+$", words[start - 2]):
                start -= 2
            if start == 0:
                return None  # no type before the name: a macro, not a declaration
            if "static" in words[:start]:
                return "static"
            return ("".join(words[start:i]), statement[i - 1][0])
    return None


def scan_functions(text):
    """([(qualified name, line)] of namespace-scope prototypes of functions with external linkage,
    {qualified name} of the functions with external linkage the file defines)."""
    tokens = tokens_of(text)
    # The scope stack: ("namespace", name or None when anonymous), ("linkage",), ("block", kind).
    scopes = []
    statement = []
    prototypes = []
    definitions = set()
    pending_namespace = None

    def namespace_scope():
        return all(kind[0] in ("namespace", "linkage") for kind in scopes)

    def anonymous():
        return any(kind[0] == "namespace" and kind[1] is None for kind in scopes)

    def qualified(name):
        path = [kind[1] for kind in scopes if kind[0] == "namespace" and kind[1]]
        return "::".join(path + [name])

    i = 0
    while i < len(tokens):
        line, word = tokens[i]
        if not namespace_scope():
            if word == "{":
                scopes.append(("block", "inner"))
            elif word == "}":
                kind = scopes.pop()
                if kind == ("block", "body") and namespace_scope():
                    statement = []
            i += 1
            continue
        if pending_namespace is not None:
            if word == "{":
                name = "::".join(pending_namespace) if pending_namespace else None
                scopes.append(("namespace", name))
                pending_namespace = None
            elif word == "=" or word == ";":
                pending_namespace = None  # a namespace alias
            elif word != "::":
                pending_namespace.append(word)
            i += 1
            continue
        if word == "namespace" and [token for _, token in statement] in ([], ["inline"]):
            statement = []
            pending_namespace = []
            i += 1
            continue
        if word == "extern" and not statement and i + 2 < len(tokens) and tokens[i + 1][1] == '""':
            if tokens[i + 2][1] == "{":
                scopes.append(("linkage",))
                i += 3
                continue
            i += 2  # extern "C" before a single declaration
            continue
        if word == "}":
            if scopes:
                scopes.pop()
            statement = []
        elif word == ";":
            found = function_name(statement)
            if found and found != "static" and not anonymous():
                prototypes.append((qualified(found[0]), found[1]))
            statement = []
        elif word == "{":
            found = function_name(statement)
            if found:
                if found != "static" and not anonymous():
                    definitions.add(qualified(found[0]))
                scopes.append(("block", "body"))
            else:
                scopes.append(("block", "inner"))  # a class, an enum or an initializer
        else:
            statement.append((line, word))
        i += 1
    return prototypes, definitions


class Tree:
    def __init__(self, root):
        self.root = root
        self.sources, self.unlisted = read_sources(root)
        # [(from file, line, included path, from room, to room)]
        self.includes = []
        for path, text in self.sources.items():
            for line, target in includes_of(text):
                self.includes.append((path, line, target, room_of(path), room_of(target)))

    def room_edges(self):
        """{(from room, to room): [(file, line, included path)]} between different rooms."""
        edges = {}
        for path, line, target, source, destination in self.includes:
            if destination and source != destination:
                edges.setdefault((source, destination), []).append((path, line, target))
        return edges

    def print_graph(self, out):
        edges = self.room_edges()
        present = [room for room in ROOMS if (self.root / room).is_dir()]
        width = max((len(room) for room in present), default=0)
        for floor in FLOORS:
            for room in floor:
                if room not in present:
                    continue
                targets = sorted(
                    (destination for source, destination in edges if source == room),
                    key=lambda destination: (-FLOOR_OF[destination], destination),
                )
                listed = ", ".join(f"{d} ({len(edges[(room, d)])})" for d in targets)
                out.write(f"{room:<{width}} -> {listed or '(nothing)'}\n")

    def arrow_faults(self):
        faults = []
        for (source, destination), places in sorted(self.room_edges().items()):
            if FLOOR_OF[destination] > FLOOR_OF[source]:
                why = f"points up: {destination} stands above {source}"
            elif FLOOR_OF[destination] == FLOOR_OF[source]:
                why = f"points sideways: {source} and {destination} stand on one floor"
            elif (source, destination) in FORBIDDEN:
                why = f"is not allowed: {FORBIDDEN[(source, destination)]}"
            else:
                continue
            where = "".join(f"\n    {path}:{line}: #include \"{target}\"" for path, line, target in places)
            faults.append(f"arrow {source} -> {destination} {why}{where}")
        return faults

    def cycle_faults(self):
        faults = []
        rooms = {}
        for source, destination in self.room_edges():
            rooms.setdefault(source, set()).add(destination)
        for cycle, part in cycles(rooms):
            faults.append("room cycle: " + describe(cycle, part))
        files = {}
        for path, _, target, _, _ in self.includes:
            if target in self.sources and target != path:
                files.setdefault(path, set()).add(target)
        for cycle, part in cycles(files):
            faults.append("include cycle: " + describe(cycle, part))
        return faults

    def prototype_faults(self):
        defined_in = {}
        scanned = {}
        for path, text in self.sources.items():
            if not path.endswith((".cpp", ".cc")):
                continue
            prototypes, definitions = scan_functions(text)
            # A declaration ahead of the file's own definition is no stand-in for a header.
            scanned[path] = [(name, line) for name, line in prototypes if name not in definitions]
            for name in definitions:
                defined_in.setdefault(name, []).append(path)
        faults = []
        for path, prototypes in sorted(scanned.items()):
            room = room_of(path)
            for name, line in prototypes:
                elsewhere = [other for other in defined_in.get(name, []) if room_of(other) != room]
                if elsewhere:
                    faults.append(
                        f"prototype {path}:{line}: {name} is declared by hand but defined in "
                        f"{', '.join(sorted(elsewhere))}; include its header instead"
                    )
        return faults

    def floor_faults(self):
        return [
            f"folder {folder}/ holds source but stands on no floor: add it to {FLOORS_FILE.name}"
            for folder in self.unlisted
        ]

    def faults(self):
        return (self.floor_faults() + self.arrow_faults() + self.cycle_faults()
                + self.prototype_faults())


def describe(cycle, part):
    text = " -> ".join(cycle + [cycle[0]])
    if len(part) > len(cycle):
        text += f" (one loop holds {', '.join(sorted(part))})"
    return text


def cycles(graph):
    """(one cycle, all its nodes) for every strongly connected part of more than one node."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    parts = []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                part.append(member)
                if member == node:
                    break
            if len(part) > 1:
                parts.append(set(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    found = []
    for part in parts:
        # A path back to the start inside the part: a breadth-first search from its first node.
        start = min(part)
        previous = {start: None}
        queue = [start]
        end = None
        while queue and end is None:
            node = queue.pop(0)
            for nxt in sorted(graph.get(node, ())):
                if nxt == start:
                    end = node
                    break
                if nxt in part and nxt not in previous:
                    previous[nxt] = node
                    queue.append(nxt)
        path = []
        while end is not None:
            path.append(end)
            end = previous[end]
        found.append((list(reversed(path)), part))
    return found


# The self-test: small trees, each with the fault it must report or none.

SELF_TEST_CASES = [
    (
        "a tree that keeps to the floors",
        {
            "platform/os/window.h": "#pragma once\nvoid openWindow();\n",
            "platform/os/window.cpp": '#include "platform/os/window.h"\nvoid openWindow() {}\n',
            "errors/run.h": '#pragma once\n#include "platform/os/window.h"\n',
            "errors/run.cpp": '#include "errors/run.h"\n/* #include "app/shell.h" */\n'
            "static int helper();\nnamespace { void local(); }\n"
            "int later(int);\nint later(int x) { return x; }\n"
            "static int helper() { return 1; }\n",
            "platform/os/later.cpp": "int later() { return 0; }\n",
            "platform/os/matrix.cpp": "struct Matrix { Matrix(float) {} };\nMatrix world(1.0f);\n",
            "app/main.cpp": '#include "errors/run.h"\nint main() { openWindow(); }\n',
        },
        None,
    ),
    (
        "an include that points up",
        {
            "platform/os/window.cpp": '#include "platform/os/window.h"\n#include "errors/run.h"\n',
            "platform/os/window.h": "#pragma once\n",
            "errors/run.h": '#pragma once\n#include "platform/os/window.h"\n',
        },
        "arrow platform/os -> errors points up",
    ),
    (
        "an include between rooms of one floor",
        {
            "fx/sparks.cpp": '#include "audio/sound.h"\n',
            "audio/sound.h": "#pragma once\n",
        },
        "arrow fx -> audio points sideways",
    ),
    (
        "the puzzle including a sound",
        {
            "puzzle/click.cpp": '#include "audio/sound.h"\n',
            "audio/sound.h": "#pragma once\n",
        },
        "arrow puzzle -> audio is not allowed",
    ),
    (
        "a prototype in place of another room's header",
        {
            "audio/sound.cpp": "namespace audio {\nvoid playCue(int id) {}\n}\n",
            "gameplay/screen.cpp": "namespace audio {\nvoid playCue(int id);\n}\n"
            "void frame() { audio::playCue(3); }\n",
        },
        "prototype gameplay/screen.cpp:2: audio::playCue",
    ),
    (
        "a folder of source on no floor, reached through a listed room",
        {
            "puzzle/click.cpp": '#include "newroom/helper.h"\n',
            "newroom/helper.h": '#pragma once\n#include "app/shell.h"\n',
            "app/shell.h": "#pragma once\n",
        },
        "folder newroom/ holds source but stands on no floor",
    ),
    (
        "a file of the platform outside its service rooms",
        {"platform/loose.cpp": "int loose() { return 0; }\n"},
        "folder platform/ holds source but stands on no floor",
    ),
    (
        "two headers of one room that include each other",
        {
            "errors/a.h": '#pragma once\n#include "errors/b.h"\n',
            "errors/b.h": '#pragma once\n#include "errors/a.h"\n',
        },
        "include cycle: errors/a.h -> errors/b.h -> errors/a.h",
    ),
]


def self_test():
    failures = 0
    for title, files, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            run = subprocess.run(
                [sys.executable, __file__, "--check", "--root", folder],
                capture_output=True,
                text=True,
            )
        report = run.stdout + run.stderr
        if expected is None:
            ok = run.returncode == 0
        else:
            ok = run.returncode == 1 and expected in report
        print(f"{'ok  ' if ok else 'FAIL'} {title}")
        if not ok:
            failures += 1
            want = "a pass" if expected is None else f"exit 1 naming '{expected}'"
            print(f"     wanted {want}, got exit {run.returncode}:\n{report}")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description="The room-level include graph of the sources.")
    parser.add_argument("--check", action="store_true", help="exit 1 on any arrow against the floors")
    parser.add_argument("--self-test", action="store_true", help="check the checker on small trees")
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    options = parser.parse_args()
    if options.self_test:
        return self_test()
    if not options.root.is_dir():
        print(f"include_graph: {options.root} is not a folder", file=sys.stderr)
        return 2
    tree = Tree(options.root)
    tree.print_graph(sys.stdout)
    if not options.check:
        return 0
    faults = tree.faults()
    for fault in faults:
        print(f"include_graph: {fault}", file=sys.stderr)
    if faults:
        print(f"include_graph: {len(faults)} fault(s) against the floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
