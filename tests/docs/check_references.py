#!/usr/bin/env python3
"""Fails when a document names or links a file of the tree that is not there, or a function that the
file named beside it (in the same table row) does not hold, so the docs cannot quietly go
stale when code moves. In a table with a "function" column, each function of that column must be
defined in the row's file (Class::member out of line, or inside the class's body there); names in
the other cells need only appear in it."""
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



def defines(text, token):
    """Whether the text holds the definition of Class::member or of name()."""
    match = member.match(token)
    word = match.group(1) or match.group(2)
    # A body follows the parameter list, not a semicolon.
    body = rf"\s*\([^;{{}}]*\)[^;{{}}()]*\{{"
    classes = re.findall(r"([A-Za-z_]\w*)::", token)
    if not classes:
        return re.search(rf"(?<![\w.>:]){re.escape(word)}{body}", text) is not None
    owner = classes[-1]
    if re.search(rf"\b{re.escape(owner)}::{re.escape(word)}{body}", text):
        return True
    inside = re.search(rf"\b(?:class|struct)\s+{re.escape(owner)}\b[^;{{]*\{{", text)
    return inside is not None and re.search(rf"(?<![\w.>:]){re.escape(word)}{body}", text[inside.end():]) is not None


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


failures = []
for document in documents:
    if not document.exists():
        continue
    name = document.relative_to(root)
    function_column = None
    for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
        if not line.lstrip().startswith("|"):
            function_column = None
        elif function_column is None and "`" not in line:
            headers = cells(line)
            function_column = headers.index("function") if "function" in headers else -1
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
        row = cells(line)
        if function_column is not None and 0 <= function_column < len(row):
            for token in code.findall(row[function_column]):
                if member.match(token) and not any(defines(text, token) for text in texts):
                    failures.append(f"{name}:{number}: {token} is defined in none of " +
                                    ", ".join(str(f.relative_to(root)) for f in files))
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
