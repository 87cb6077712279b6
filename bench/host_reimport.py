#!/usr/bin/env python3
"""The real host (its test build with the input hook, offscreen) imports the same workspace file
of 500 profiles N times through the Profiles tab's More menu and file dialog; prints its resident
memory after start and after each import. Run inside a network namespace of its own:

    tests/e2e/run-in-namespace.sh /usr/sbin/ip python3 bench/host_reimport.py build/tests/e2e/bruneld_e2e_host 15
"""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

program, imports = os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 15
root = tempfile.mkdtemp(prefix="bruneld-reimport-")
env = dict(os.environ)
for name in ["HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"]:
    folder = os.path.join(root, name)
    os.makedirs(folder)
    env[name] = folder
env["QT_QPA_PLATFORM"] = "offscreen"
for name in ["DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"]:
    env.pop(name, None)
work = os.path.join(root, "work")
os.makedirs(work)
document = {"workspaceVersion": 2, "exportedAt": 1760000000000, "profiles": [
    {"id": "same-%d" % i, "name": "Imported %d" % i, "actions": [
        {"id": "same-%d-a%d" % (i, k), "label": "Key %d" % k, "kind": "keystroke",
         "payload": {"value": "ctrl+%d" % k}} for k in range(2)]} for i in range(500)]}
path = os.path.join(root, "workspace.json")
with open(path, "w") as out:
    json.dump(document, out, indent=2)

host = subprocess.Popen([program], cwd=work, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
lines = []
threading.Thread(target=lambda: [lines.append(line.rstrip("\n")) for line in host.stdout], daemon=True).start()


def command(line, done, timeout=60):
    before = lines.count(done)
    host.stdin.write(line + "\n")
    host.stdin.flush()
    end = time.time() + timeout
    while time.time() < end:
        if lines.count(done) > before:
            return
        time.sleep(0.05)
    sys.exit("no answer to %r: %s" % (line, lines[-5:]))


def resident_mib():
    with open("/proc/%d/status" % host.pid) as status:
        for line in status:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024.0


command("click Profiles", "Clicked Profiles")
time.sleep(2)  # the start-up's own work settles
print("after start: %.1f MiB" % resident_mib(), flush=True)
for i in range(1, imports + 1):
    command("click More", "Clicked More")
    command("menu Import JSON", "Chose Import JSON")
    command("file-dialog " + path, "File dialog accepted " + path)
    command("shows Imported 500 shared profiles.", "Shown Imported 500 shared profiles.")
    time.sleep(1.5)  # past the trim that follows an import
    print("after import %d: %.1f MiB" % (i, resident_mib()), flush=True)
host.terminate()
host.wait(10)
