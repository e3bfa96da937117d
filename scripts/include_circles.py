#!/usr/bin/env python3
"""The include circles of one folder of the tree.

A class is a header and its source file together (Foo.h and Foo.cpp); a
class depends on another when either of its files includes one of the
other's. A circle is a strongly connected set of classes: each reaches every
other through includes. Test folders are left out.

    python3 scripts/include_circles.py app            # widest circles first
    python3 scripts/include_circles.py app --max 2    # exit 1 above 2 classes

Quoted includes are looked up beside the including file, then in the folder
and the tree's root (the include folders the folder's targets use);
includes that name no file of the folder do not count.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def source_files(root, folder):
    found = []
    for here, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(d for d in dirs if d != "tests")
        for name in sorted(files):
            if name.endswith(ENDINGS):
                found.append(os.path.relpath(os.path.join(here, name), root))
    return found


def include_graph(root, folder):
    files = source_files(root, folder)
    known = set(files)
    members = {}
    graph = {}
    for path in files:
        node = os.path.splitext(path)[0]
        members.setdefault(node, []).append(path)
        graph.setdefault(node, set())
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for line in text:
                match = INCLUDE.match(line)
                if not match:
                    continue
                written = match.group(1)
                for place in (os.path.dirname(path), folder, ""):
                    target = os.path.normpath(os.path.join(place, written))
                    if target in known:
                        other = os.path.splitext(target)[0]
                        if other != node:
                            graph[node].add(other)
                        break
    return graph, members


def circles(graph):
    """Tarjan's strongly connected components, without recursion."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        work = [(start, iter(sorted(graph[start])))]
        while work:
            node, edges = work[-1]
            advanced = False
            for other in edges:
                if other not in index:
                    index[other] = low[other] = counter
                    counter += 1
                    stack.append(other)
                    on_stack.add(other)
                    work.append((other, iter(sorted(graph[other]))))
                    advanced = True
                    break
                if other in on_stack:
                    low[node] = min(low[node], index[other])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(sorted(component))
    return sorted(found, key=lambda c: (-len(c), c))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="folder below the tree's root, e.g. app")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--max", type=int, default=0, help="fail when a circle holds more classes than this")
    args = parser.parse_args()

    graph, members = include_graph(args.root, args.folder)
    found = [c for c in circles(graph) if len(c) > 1]
    widest = found[0] if found else []
    files = sum(len(members[node]) for node in widest)
    if widest:
        print(f"widest include circle in {args.folder}/: {len(widest)} classes, {files} files")
    else:
        print(f"no include circle in {args.folder}/")
    for component in found:
        print(f"  {len(component)} classes: " + ", ".join(component))
    if args.max and len(widest) > args.max:
        print(f"FAILED: a circle of {len(widest)} classes; at most {args.max}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
