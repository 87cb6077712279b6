#!/usr/bin/env python3
"""scripts/check-state-sides on planted trees: a screen that reaches the other role's state, directly
or through another header, is reported at its include line; what each side may include passes."""
import pathlib
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1]).resolve()
check = root / "scripts" / "check-state-sides"

# The state headers of every planted tree; the settings header is shared by both roles.
STATE = {
    "state/host_state.h": "",
    "state/state_views.h": '#include "state/host/workspace_store.h"\n',
    "state/host/workspace_store.h": "",
    "state/engine/action_engine.h": "",
    "state/seeds/seed_workspace.h": '#include "state/host_state.h"\n',
    "state/mobile_state.h": "",
    "state/mobile_views.h": '#include "state/mobile/mobile_session.h"\n',
    "state/mobile/mobile_session.h": "",
    "state/seeds/seed_mobile_state.h": "",
    "state/app_state_scope.h": "",
    "state/settings/ui_settings_state.h": '#include "state/log_tags.h"\n',
    "state/log_tags.h": "",
}

# name, planted files (path under src/ -> text), the file and line to report (None: passes)
CASES = [
    ("host screen, phone state", {"features/host/presentation/tab.cpp": '#include <QWidget>\n#include "state/mobile_state.h"\n'},
     ("features/host/presentation/tab.cpp", 2)),
    ("host view model, phone session", {"features/host/view_models/row.h": '#include "state/mobile/mobile_session.h"\n'},
     ("features/host/view_models/row.h", 1)),
    ("host screen, phone seed", {"features/host/tab.cpp": '\n\n#include "state/seeds/seed_mobile_state.h"\n'},
     ("features/host/tab.cpp", 3)),
    ("host screen through a common header", {
        "features/host/tab.cpp": '#include "features/common/tile.h"\n',
        "features/common/tile.h": '#include "state/mobile_views.h"\n',
    }, ("features/host/tab.cpp", 1)),
    ("host screen through a shared state header", {
        "features/host/tab.cpp": '#include "state/settings/ui_settings_state.h"\n',
        "state/settings/ui_settings_state.h": '#include "state/mobile/mobile_session.h"\n',
    }, ("features/host/tab.cpp", 1)),
    ("host screen by a relative path", {"features/host/tab.cpp": '#include "../../state/mobile_views.h"\n'},
     ("features/host/tab.cpp", 1)),
    ("phone screen, host state", {"features/mobile/deck.cpp": '#include "state/host_state.h"\n'},
     ("features/mobile/deck.cpp", 1)),
    ("phone screen, engine", {"features/mobile/deck.h": '#pragma once\n#include "state/engine/action_engine.h"\n'},
     ("features/mobile/deck.h", 2)),
    ("phone screen, host views through the store", {"features/mobile/deck.cpp": '#include "state/host/workspace_store.h"\n'},
     ("features/mobile/deck.cpp", 1)),
    ("phone screen, host seed", {"features/mobile/deck.cpp": '#include "state/seeds/seed_workspace.h"\n'},
     ("features/mobile/deck.cpp", 1)),
    ("common screen, host views", {"features/common/view_models/texts.h": '#include "state/state_views.h"\n'},
     ("features/common/view_models/texts.h", 1)),
    ("common screen, phone views", {"features/common/painter.cpp": '#include "state/mobile_views.h"\n'},
     ("features/common/painter.cpp", 1)),
    ("host screen, its own state and the shared", {
        "features/host/tab.cpp": '#include "state/state_views.h"\n#include "state/host_state.h"\n'
                                 '#include "state/app_state_scope.h"\n#include "state/settings/ui_settings_state.h"\n'
                                 '#include "features/common/tile.h"\n#include <state/mobile_state.h>\n',
        "features/common/tile.h": '#include "state/app_state_scope.h"\n',
    }, None),
    ("phone screen, its own state and the shared", {
        "features/mobile/deck.cpp": '#include "state/mobile_views.h"\n#include "state/mobile/mobile_session.h"\n'
                                    '#include "state/app_state_scope.h"\n#include "state/seeds/seed_mobile_state.h"\n',
    }, None),
    ("other side in a comment", {"features/mobile/deck.cpp": '// #include "state/host_state.h"\n'}, None),
    ("host state outside the screens", {"app/role.cpp": '#include "state/host_state.h"\n#include "state/mobile_state.h"\n'},
     None),
]

failures = []
for name, planted, expected in CASES:
    with tempfile.TemporaryDirectory() as folder:
        tree = pathlib.Path(folder)
        for path, text in {**STATE, **planted}.items():
            (tree / "src" / path).parent.mkdir(parents=True, exist_ok=True)
            (tree / "src" / path).write_text(text)
        result = subprocess.run([sys.executable, str(check), folder], capture_output=True, text=True)
        if expected is None:
            if result.returncode != 0:
                failures.append(f"{name}: reported although allowed: {result.stdout.strip()}")
            continue
        where = f"src/{expected[0]}:{expected[1]}:"
        if result.returncode != 1:
            failures.append(f"{name}: not reported (exit {result.returncode}) {result.stderr.strip()}")
        elif not any(line.startswith(where) for line in result.stdout.splitlines()):
            failures.append(f"{name}: not reported at {where} but: {result.stdout.strip()}")

result = subprocess.run([sys.executable, str(check), str(root)], capture_output=True, text=True)
if result.returncode != 0:
    failures.append("the tree fails:\n" + result.stdout + result.stderr)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
