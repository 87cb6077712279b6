#!/usr/bin/env python3
"""Fails when the page of what each kind's fields store leaves out a kind the code has, or names one
it has not."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve()
header = (root / "src" / "domain" / "action_kind.h").read_text(encoding="utf-8")
kinds = set(re.findall(r'std::string_view\("(\w+)"\)', header))
page = (root / "docs" / "action_fields.md").read_text(encoding="utf-8")
rows = set(re.findall(r"^\| `(\w+)` \|", page, re.MULTILINE))

failures = [f"docs/action_fields.md has no row for {kind}" for kind in sorted(kinds - rows)]
failures += [f"docs/action_fields.md has a row for {kind}, which is no kind" for kind in sorted(rows - kinds)]
if len(kinds) < 29:
    failures.append(f"read only {len(kinds)} kinds from src/domain/action_kind.h")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
