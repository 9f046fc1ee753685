"""Runs Orca with its debug file written line by line, so that what it spoke is in the file at once and
survives however Orca ends, and with no other Orca of the user in its way. Usage: run_orca.py DEBUG_FILE"""
import builtins
import sys

debug_file = sys.argv[1]
_open = builtins.open


def _open_debug_line_buffered(file, mode="r", *args, **kwargs):
    if file == debug_file and "w" in mode:
        return _open(file, mode, 1)
    return _open(file, mode, *args, **kwargs)


builtins.open = _open_debug_line_buffered
sys.argv = ["orca", "--debug-file", debug_file]
with _open("/usr/bin/orca") as orca:
    code = compile(orca.read(), "/usr/bin/orca", "exec")
namespace = {"__name__": "orca_launcher", "__file__": "/usr/bin/orca"}
exec(code, namespace)
# Orca refuses to start while any other Orca of this user runs, in any session; each run here has a
# session bus of its own, so parallel runs (and a desktop's own Orca) are not in its way.
namespace["otherOrcas"] = lambda: []
sys.exit(namespace["main"]())
