"""The dot grid as a screen reader reads it, through AT-SPI, against the simulated unit.

- 44h opens the font editor; its grid is a table "Dot grid 24 x 24" of 24 x 24 cells, each named by its row,
  its column and "on" or "off".
- Real keys (xdotool, through the X server): Tab reaches the grid, the arrows move its cursor cell, which is
  reported focused, and Space sets the dot: the cell is reported checked and reads "on".
- A cell's toggle action sets its dot, as a click does.
- "16 dot" makes it a table "Dot grid 16 x 16"; Fill All sets every cell without an event for each.
"""
import os
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_tree import children, console_app, end_all, press, retry  # noqa: E402

BUILD = os.environ["PELMORA_BUILD_DIR"]
CONSOLE = None
EVENTS = []


def wait_for(what, find, seconds=20.0):
    """Retries find() until it gives something, dispatching the events that came meanwhile."""
    pump()
    return retry(what, find, seconds, lambda: CONSOLE, lambda: (time.sleep(0.1), pump()))


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def find(root, role=None, name=None):
    """Depth first, as atspi_tree.find, but past a table's own node: walking its cells (1600 in the image
    editor) would make each look-up slow and make every cell, which the grid makes only when asked."""
    try:
        if (role is None or root.getRoleName() == role) and (name is None or root.name == name):
            return root
        if root.getRoleName() == "table":
            return None
    except Exception:
        return None
    for child in children(root):
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        time.sleep(0.05)


def listen(event):
    try:
        EVENTS.append((event.type, event.detail1, event.source.name))
    except Exception:
        pass


def heard(kind, detail, name):
    return any(t.startswith(kind) and d == detail and n == name for t, d, n in EVENTS)


def main():
    if shutil.which("xdotool") is None:
        sys.exit("missing xdotool (scripts/setup.sh installs it)")
    unit = subprocess.Popen([f"{BUILD}/sim/pelmora-unit", "--quiet", "--card"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    device = unit.stdout.readline().strip()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    global CONSOLE
    console = CONSOLE = subprocess.Popen([f"{BUILD}/app/pelmora", "--port", device], env=env)
    try:
        for kind in ("object:state-changed:checked", "object:state-changed:focused", "focus:"):
            pyatspi.Registry.registerEventListener(listen, kind)
        pelmora = wait_for("the console on the accessibility bus", console_app, 60)
        button = wait_for("the 44h button",
                          lambda: find(pelmora, "push button", "2-Byte External Character Font register 44"))
        press(button, "press")
        editor = wait_for("the font editor", lambda: find(
            pelmora, "dialog", "44h Double byte external character registered font command"))
        grid = wait_for("a table named Dot grid 24 x 24", lambda: find(editor, "table", "Dot grid 24 x 24"))
        table = grid.queryTable()
        if (table.nRows, table.nColumns, grid.childCount) != (24, 24, 576):
            sys.exit(f"FAIL: the grid has {table.nRows} rows, {table.nColumns} columns, {grid.childCount} cells")
        cell = table.getAccessibleAt(2, 1)
        if cell.getRoleName() != "table cell" or cell.name != "Row 2, column 1, off":
            sys.exit(f"FAIL: cell (2, 1) reads {cell.getRoleName()!r} {cell.name!r}")
        if "Shift+R" not in grid.description:
            sys.exit(f"FAIL: the grid's description names no keys: {grid.description!r}")
        print(f"ok: the grid is a table {grid.name!r} of {grid.childCount} cells, cell (2, 1) reads {cell.name!r}")

        # Real keys from here on: Tab until the grid has the focus.
        for _ in range(12):
            pump()
            if grid.getState().contains(pyatspi.STATE_FOCUSED):
                break
            keys("Tab")
        else:
            sys.exit("FAIL: Tab never reached the grid")
        keys("Right", "Down", "Down")
        wait_for("the cursor cell (2, 1) reported focused",
                 lambda: heard("object:state-changed:focused", 1, "Row 2, column 1, off"), 10)
        if not table.getAccessibleAt(2, 1).getState().contains(pyatspi.STATE_FOCUSED):
            sys.exit("FAIL: cell (2, 1) is not focused")
        keys("space")
        wait_for("cell (2, 1) reported checked",
                 lambda: heard("object:state-changed:checked", 1, "Row 2, column 1, on"), 10)
        cell = table.getAccessibleAt(2, 1)
        if not cell.getState().contains(pyatspi.STATE_CHECKED) or cell.name != "Row 2, column 1, on":
            sys.exit(f"FAIL: after Space cell (2, 1) reads {cell.name!r}, checked "
                     f"{cell.getState().contains(pyatspi.STATE_CHECKED)}")
        print("ok: the arrows move the focused cell, Space checks it and it reads 'Row 2, column 1, on'")

        # Orca says a cell's checked state only when the cell offers an action named exactly "toggle".
        actions = table.getAccessibleAt(4, 3).queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if "toggle" not in names:
            sys.exit(f"FAIL: a cell's actions are {names}, without 'toggle'")
        press(table.getAccessibleAt(4, 3), "toggle")
        wait_for("cell (4, 3) checked by its toggle action",
                 lambda: table.getAccessibleAt(4, 3).getState().contains(pyatspi.STATE_CHECKED), 10)
        print("ok: a cell's toggle action sets its dot")

        press(wait_for("16 dot", lambda: find(editor, "radio button", "16 dot")), "toggle")
        grid = wait_for("a table named Dot grid 16 x 16", lambda: find(editor, "table", "Dot grid 16 x 16"))
        table = grid.queryTable()
        if (table.nRows, table.nColumns) != (16, 16):
            sys.exit(f"FAIL: at 16 dot the grid has {table.nRows} rows and {table.nColumns} columns")
        print("ok: at 16 dot the grid reads 'Dot grid 16 x 16'")

        # Fill All changes 256 dots: the cells read them, without an event for each.
        EVENTS.clear()
        press(wait_for("Fill All", lambda: find(editor, "push button", "Fill All")), "press")
        wait_for("cell (15, 15) checked after Fill All",
                 lambda: table.getAccessibleAt(15, 15).getState().contains(pyatspi.STATE_CHECKED), 10)
        time.sleep(0.5)
        pump()
        checked = [e for e in EVENTS if e[0].startswith("object:state-changed:checked")]
        if table.getAccessibleAt(15, 15).name != "Row 15, column 15, on" or len(checked) > 2:
            sys.exit(f"FAIL: after Fill All cell (15, 15) reads {table.getAccessibleAt(15, 15).name!r}, "
                     f"{len(checked)} checked events")
        print(f"ok: Fill All reads back cell by cell, {len(checked)} checked events")
    finally:
        end_all(console, unit)
    return 0


if __name__ == "__main__":
    sys.exit(main())
