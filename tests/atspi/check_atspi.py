"""Drives the console through AT-SPI, as a screen reader user would, against the simulated unit.

- 58h: the hints' accessible name ends with the ROM version line.
- 5Ah: options toggled through AT-SPI (not clicked) are the ones sent.
- The Syntax box reads as read-only text with the caret at its start, and refuses edits as it refuses typing.
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_tree import children, console_app, end_all, find, press, retry, walk  # noqa: E402,F401

BUILD = os.environ["PELMORA_BUILD_DIR"]
ROM = "ATSPI Ver 9.87"


CONSOLE = None


def wait_for(what, find, seconds=20.0):
    """Retries find() until it gives something; the buses and the window take a while to come up."""
    return retry(what, find, seconds, lambda: CONSOLE, lambda: time.sleep(0.2))


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def main():
    unit = subprocess.Popen(
        [f"{BUILD}/sim/pelmora-unit", "--quiet", "--rom-version", ROM],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    device = unit.stdout.readline().strip()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    global CONSOLE
    console = CONSOLE = subprocess.Popen([f"{BUILD}/app/pelmora", "--port", device], env=env)
    try:
        pelmora = wait_for("the console on the accessibility bus", console_app, 60)
        rom_button = wait_for("the 58h button", lambda: find(pelmora, "push button", "ROM Version Request 58"))
        press(rom_button, "press")
        line = f"ROM Version: {ROM}"

        def hints_read():
            hints = find(pelmora, description="Hints")
            return hints.name if hints is not None and hints.name.endswith(line) else None

        read = wait_for(f"hints that end with {line!r}", hints_read, 30)
        print(f"ok: the hints read {read!r}")

        press(find(pelmora, "push button", "LED, Buzzer Control 5A"), "press")
        composer = wait_for("the 5Ah composer", lambda: find(pelmora, role="dialog", name="Form5A"))
        for frame_name, option_name in (("Buzzer - Alert Cycles", "1 Cycle"), ("LED Color", "Red"),
                                        ("LED - Alert Cycle", "Flashing")):
            frame = wait_for(frame_name, lambda: find(composer, name=frame_name))
            option = wait_for(option_name, lambda: find(frame, "radio button", option_name))
            press(option, "toggle")
            wait_for(f"{option_name} checked",
                     lambda: option.getState().contains(pyatspi.STATE_CHECKED), 5)
        press(find(composer, "push button", "Next"), "press")
        expected = "02 5A 33 32 32 03 6A"

        def syntax_shows():
            syntax = find(pelmora, "text", "Syntax")
            return text_of(syntax) if syntax is not None and text_of(syntax).strip() == expected else None

        sent = wait_for(f"the Syntax box showing {expected}", syntax_shows, 30)
        print(f"ok: toggled options sent {sent.strip()!r}")

        syntax = find(pelmora, "text", "Syntax")
        states = syntax.getState()
        if not states.contains(pyatspi.STATE_READ_ONLY) or not states.contains(pyatspi.STATE_FOCUSABLE):
            sys.exit(f"FAIL: the Syntax box's states: {[pyatspi.stateToString(s) for s in states.getStates()]}")
        caret = syntax.queryText().caretOffset
        if caret != 0:
            sys.exit(f"FAIL: the Syntax box's caret is at {caret}, not at the start")
        syntax.queryEditableText().setTextContents("edited")
        if text_of(syntax) != sent:
            sys.exit(f"FAIL: the Syntax box took an edit: {text_of(syntax)!r}")
        print("ok: the Syntax box reads as read-only text, caret at 0, and refuses edits")
    finally:
        end_all(console, unit)
    return 0


if __name__ == "__main__":
    sys.exit(main())
