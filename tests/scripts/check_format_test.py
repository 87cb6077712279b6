#!/usr/bin/env python3
"""scripts/check-format names a planted file that clang-format would change and passes one it
would leave as it is, with the repository's own style wherever the file lies."""
import pathlib
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1]).resolve()
check = root / "scripts" / "check-format"

FORMATTED = "int twice(int n)\n{\n    return 2 * n;\n}\n"
# Two-space indent and the brace on the name's line: the repository's style says otherwise.
UNFORMATTED = "int twice(int n) {\n  return 2*n;\n}\n"

failures = []
with tempfile.TemporaryDirectory() as folder:
    good = pathlib.Path(folder) / "good.cpp"
    bad = pathlib.Path(folder) / "bad.cpp"
    good.write_text(FORMATTED)
    bad.write_text(UNFORMATTED)
    result = subprocess.run([str(check), str(good)], capture_output=True, text=True)
    if result.returncode != 0:
        failures.append(f"a formatted file fails: {result.stdout}{result.stderr}")
    result = subprocess.run([str(check), str(good), str(bad)], capture_output=True, text=True)
    if result.returncode != 1 or str(bad) not in result.stdout or str(good) in result.stdout:
        failures.append(f"the unformatted file is not named alone (exit {result.returncode}): {result.stdout}")
    result = subprocess.run([str(check), str(pathlib.Path(folder) / "missing.cpp")], capture_output=True, text=True)
    if result.returncode == 0:
        failures.append("a file that cannot be read passes")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
