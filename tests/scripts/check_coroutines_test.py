#!/usr/bin/env python3
"""scripts/check-coroutines on planted sources: each faulty shape is reported at its line, each
safe form of the same code passes."""
import pathlib
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1]).resolve()
check = root / "scripts" / "check-coroutines"

PRELUDE = """
struct Settings { std::string name; };
using Callback = std::function<void()>;
QCoro::Task<int> take(Settings settings);
QCoro::Task<int> takeText(std::string text);
"""

# name, body (inside a coroutine unless it is a declaration), faulty
CASES = [
    ("conditional", "int n = co_await takeText(flag ? std::string(\"a\") : std::string());", True),
    ("conditional over lines", "const int n =\n    co_await takeText(flag\n        ? a : b);", True),
    ("conditional in an if condition", "int n = 0;\nif (n) n = co_await takeText(flag ? a : b);", True),
    ("co_await in an if condition", "if (co_await ready())\n    co_return 1;", True),
    ("negated co_await in an if condition", "if (!co_await ready()) {\n    throw Error();\n}", True),
    ("co_await in a while condition", "while (!co_await ready()) {}", True),
    ("co_await awaited into a local first", "const bool ok = co_await ready();\nif (ok)\n    co_return 1;", False),
    ("conditional made first", "std::string s = flag ? a : b;\nint n = co_await takeText(std::move(s));", False),
    ("conditional after the statement", "int n = co_await takeText(a);\nint m = flag ? 1 : 2;", False),
    ("capturing lambda", "co_await worker.run([s = name] { return s.size(); });", True),
    ("capturing lambda after co_await", "co_await [this]() -> QCoro::Task<> { co_return; }();", True),
    ("lambda by reference", "auto r = co_await offThread([&] { return 1; });", True),
    ("lambda without captures", "auto r = co_await offThread([] { return flag ? 1 : 2; });", False),
    ("capturing lambda named first", "auto job = [s = name] { return s.size(); };\nco_await worker.run(std::move(job));", False),
    ("subscript", "auto r = co_await takeText(names[index]);", False),
    ("braced record", "co_await take(Settings{\"a\"});", True),
    ("designated record", "co_await take({.name = \"a\"});", True),
    ("braced record in a plain call", "co_await takeText(describe(Settings{}));", True),
    ("record with parentheses", "co_await take(Settings());", False),
    ("record named first", "const Settings settings{.name = n};\nco_await take(settings);", False),
    ("braced library type", "co_await takeText(std::string{\"a\"});", False),
    ("coroutine in a lambda body", "auto f = [this] { return 1; };\nauto r = co_await offThread(f);", False),
    ("braced default", "QCoro::Task<int> fetch(int n, Settings settings = {});", True),
    ("typed braced default", "QCoro::Task<int> fetch(int n,\n    Settings settings = Settings{});", True),
    ("braced record in an optional default", "QCoro::Task<int> fetch(std::optional<Settings> s = Settings{});", True),
    ("default with parentheses", "QCoro::Task<int> fetch(Settings settings = Settings());", False),
    ("braced default of a library type", "QCoro::Task<int> fetch(std::string text = {}, QStringList list = {});", False),
    ("braced default of an alias", "QCoro::Task<int> fetch(Callback done = {});", False),
    ("braced default of a plain function", "int fetch(Settings settings = {});", False),
    ("shapes in comments and texts", "// co_await take(flag ? a : b);\nco_await takeText(\"a ? b : [x]{}\");", False),
]

failures = []
with tempfile.TemporaryDirectory() as folder:
    for number, (name, body, faulty) in enumerate(CASES):
        if body.startswith("QCoro::Task") or body.startswith("int fetch"):
            text = PRELUDE + body + "\n"
        else:
            text = PRELUDE + "QCoro::Task<int> run()\n{\n" + body + "\nco_return 0;\n}\n"
        source = pathlib.Path(folder) / f"case_{number}.cpp"
        source.write_text(text)
        result = subprocess.run([sys.executable, str(check), str(source)], capture_output=True, text=True)
        if faulty:
            first_line = PRELUDE.count("\n") + 1
            if result.returncode != 1 or f"{source}:" not in result.stdout:
                failures.append(f"{name}: not reported (exit {result.returncode})")
            elif not any(int(line.split(":")[1]) >= first_line for line in result.stdout.splitlines()):
                failures.append(f"{name}: reported at the wrong line: {result.stdout.strip()}")
        elif result.returncode != 0:
            failures.append(f"{name}: reported although safe: {result.stdout.strip()}")

    # A folder is searched file by file, and the tree itself passes.
    result = subprocess.run([sys.executable, str(check), folder], capture_output=True, text=True)
    if result.returncode != 1:
        failures.append("a folder of planted files passed")
result = subprocess.run([sys.executable, str(check)], capture_output=True, text=True)
if result.returncode != 0:
    failures.append("the tree fails:\n" + result.stdout)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
