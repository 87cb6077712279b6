#!/usr/bin/env python3
"""Fails when a document names or links a file of the tree that is not there, or a function that the
file named beside it (in the same table row) does not hold, so the docs cannot quietly go
stale when code moves."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve()
documents = [root / "README.md", root / "bench" / "README.md", root / "tests" / "fuzz" / "README.md",
             *sorted((root / "docs").glob("*.md"))]
TOP = ("src/", "tests/", "bench/", "scripts/", "docs/", "runner/", "cmake/", ".ci/")
code = re.compile(r"`([^`\n]+)`")
link = re.compile(r"\]\(([^)\s]+)\)")
# Class::member or a free function written as name().
member = re.compile(r"^(?:[A-Za-z_]\w*::)+(~?[A-Za-z_]\w*)(?:\(\))?$|^([A-Za-z_]\w*)\(\)$")

failures = []
for document in documents:
    if not document.exists():
        continue
    name = document.relative_to(root)
    for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
        for target in link.findall(line):
            if not re.match(r"^[a-z]+:", target) and not (document.parent / target.split("#")[0]).exists():
                failures.append(f"{name}:{number}: the link to {target} leads nowhere")
        tokens = code.findall(line)
        files = []
        for token in tokens:
            path = token.split(":")[0] if re.match(r"^[\w./-]+:\d+$", token) else token
            if not path.startswith(TOP) or any(c in path for c in "<>*$ "):
                continue
            if not (root / path).exists():
                failures.append(f"{name}:{number}: no {path}")
            elif (root / path).is_file():
                files.append(root / path)
        if not line.lstrip().startswith("|") or not files:
            continue
        texts = [f.read_text(encoding="utf-8", errors="replace") for f in files]
        for token in tokens:
            match = member.match(token)
            if not match:
                continue
            word = match.group(1) or match.group(2)
            if not any(re.search(rf"\b{re.escape(word)}\b", text) for text in texts):
                failures.append(f"{name}:{number}: {token} is in none of " +
                                ", ".join(str(f.relative_to(root)) for f in files))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
