"""What a keyboard and screen reader user meets, through AT-SPI, against the simulated unit (answers a
little late, so that a wait can be seen):

- The focus while a command waits: on the Response box for 58h, on the 54h cancel for 21h (which waits for
  a card); back on the pressed button afterwards; the result shown as a notification, the focus unmoved.
- Names, roles, descriptions and states: the input box's reply box, the composers (41h says that closing
  it sends, 42h opens on its checked option, Form5A says what it is), the 4Eh groups and key pad, the card
  face window and its picture, the menus.
- Keys: Tab leaves the transaction log's table; the key pad is one Tab stop moved by the arrows; Ctrl+W
  closes the 41h composer, which sends its data; after a composer opened by a mouse click the focus is
  back on the clicked button.
"""
import os
import subprocess
import sys
import time

import pyatspi

import check_atspi as a
from check_atspi import children, end_all, find, press, text_of, wait_for, walk

BUILD = os.environ["PELMORA_BUILD_DIR"]
ROM = "KEYS Ver 1.23"


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)


def focused(root):
    for node in walk(root):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            continue
    return None


def focused_name(root):
    node = focused(root)
    return None if node is None else (node.getRoleName(), node.name)


def check(condition, message):
    if not condition:
        sys.exit(f"FAIL: {message}")
    print(f"ok: {message}")


def focus_on(app, role, name):
    node = wait_for(f"the {role} {name!r}", lambda: find(app, role, name))
    node.queryComponent().grabFocus()
    wait_for(f"{name!r} focused", lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 10)
    return node


def dialog(app, name):
    return wait_for(f"the window {name!r}", lambda: find(app, name=name) if find(app, name=name) is not None and
                    find(app, name=name).getRoleName() in ("dialog", "frame", "window") else None)


def click(app, name):
    """Presses a command button once no transaction holds it locked."""
    button = wait_for(f"{name!r} usable", lambda: (lambda b: b if b is not None and b.getState().contains(
        pyatspi.STATE_ENABLED) else None)(find(app, "push button", name)), 30)
    press(button, "press")


def waits_with_focus_on(app, button, rest_role, rest_name, answer):
    # The two objects looked up first: during the short wait only their states are asked for.
    rest = wait_for(f"the {rest_role} {rest_name!r}", lambda: find(app, rest_role, rest_name))
    pressed = focus_on(app, "push button", button)
    key("space")
    wait_for(f"the focus on {rest_name!r} while {button!r} waits",
             lambda: rest.getState().contains(pyatspi.STATE_FOCUSED), 10)
    check(True, f"while {button!r} waits the focus rests on the {rest_role} {rest_name!r}")
    note = wait_for(f"the notification {answer!r}", lambda: find(app, "notification", answer), 30)
    wait_for(f"the focus back on {button!r}", lambda: pressed.getState().contains(pyatspi.STATE_FOCUSED), 10)
    check(note.getState().contains(pyatspi.STATE_SHOWING) and not note.getState().contains(pyatspi.STATE_FOCUSABLE),
          f"{button!r}: the result {answer!r} shown as a notification that takes no focus; focus back on it")


def main():
    unit = subprocess.Popen(
        [f"{BUILD}/sim/pelmora-unit", "--quiet", "--rom-version", ROM, "--delay", "700"],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    device = unit.stdout.readline().strip()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               PELMORA_TEST_TIME_DIVISOR="4")
    console = a.CONSOLE = subprocess.Popen([f"{BUILD}/app/pelmora", "--port", device], env=env)
    try:
        app = wait_for("the console on the accessibility bus", a.console_app, 60)
        wait_for("the main window", lambda: find(app, "push button", "ROM Version Request 58"), 30)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Trelko Rewrite Card Command",
                        "windowfocus"], check=True, timeout=20)

        # The focus while a command waits.
        waits_with_focus_on(app, "ROM Version Request 58", "text", "Response", f"ROM Version: {ROM}")
        waits_with_focus_on(app, "First Track Read 21", "push button", "Card Insertion Wait Status Cancel 54",
                            "Time up! ")

        # Menus read without their shortcut marks, every one in the bar.
        bar = wait_for("the menu bar", lambda: find(app, "menu bar"))
        names = [child.name for child in children(bar)]
        check(names == ["Setting", "View", "Tools", "About"], f"the menu bar reads {names}")

        # The input box's reply box has a name.
        click(app, "First Track Data Set (7-bit) 38")
        def track_window(role):
            return next((w for w in children(app) if w.getRoleName() == role and w.name.startswith("Track 1")), None)

        question = wait_for("the question before the input box", lambda: track_window("alert"))
        press(find(question, "push button", "Yes"), "press")
        box = wait_for("the input box", lambda: track_window("dialog"))
        reply = wait_for("the reply box", lambda: find(box, "text"))
        check(reply.name.startswith("Please input the data :-"), f"the reply box is named {reply.name!r}")
        press(find(box, "push button", "Cancel"), "press")
        wait_for("the input box closed", lambda: track_window("dialog") is None, 10)
        wait_for("38h sent", lambda: text_of(find(app, "text", "Syntax")).startswith("02 38"), 20)

        # 42h opens on its checked option; 41h says what closing it does, and Ctrl+W closes it.
        click(app, "Internal Image Data 1 Expand 42")
        composer = wait_for("the 42h composer", lambda: next((w for w in children(app) if w.getRoleName() == "dialog"), None))
        option = wait_for("a focused option", lambda: focused(composer), 10)
        check(option.getRoleName() == "radio button" and option.getState().contains(pyatspi.STATE_CHECKED),
              f"42h opens with the focus on the checked option {option.name!r}")
        press(find(composer, "push button", ">>>"), "press")
        wait_for("the 42h composer closed", lambda: find(app, "push button", ">>>") is None, 10)
        wait_for("the 42h request", lambda: text_of(find(app, "text", "Syntax")).startswith("02 42"), 20)

        click(app, "Print Data Setting 41")
        composer = wait_for("the 41h composer", lambda: next((w for w in children(app) if w.getRoleName() == "dialog"), None))
        check("sent when this window closes" in composer.description,
              f"41h describes itself: {composer.description!r}")
        wait_for("the 41h composer focused", lambda: focused(composer), 10)
        key("ctrl+w")
        wait_for("the 41h request after Ctrl+W", lambda: text_of(find(app, "text", "Syntax")).startswith("02 41"), 20)
        print("ok: Ctrl+W closed the 41h composer, which sent its data")

        # A composer opened by a real mouse click (the main window hidden meanwhile) gives the focus back to
        # the clicked button, not to its neighbour, whose Space would open another command.
        pressed = wait_for("41h usable", lambda: (lambda b: b if b is not None and b.getState().contains(
            pyatspi.STATE_ENABLED) else None)(find(app, "push button", "Print Data Setting 41")), 30)
        box = pressed.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True)
        composer = wait_for("the 41h composer", lambda: next((w for w in children(app) if w.getRoleName() == "dialog"), None))
        wait_for("the 41h composer focused", lambda: focused(composer), 10)
        key("ctrl+w")
        wait_for("the 41h composer closed", lambda: not any(w.getRoleName() == "dialog" for w in children(app)), 10)
        # Without a window manager nothing makes the main window active again: done here as one would.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Trelko Rewrite Card Command",
                        "windowfocus"], check=True, timeout=20)
        wait_for("the focus back on the clicked 41h button",
                 lambda: pressed.getState().contains(pyatspi.STATE_FOCUSED), 10)
        check(True, "after a composer opened by a mouse click the focus is back on the clicked button")

        # Form5A says what it is.
        click(app, "LED, Buzzer Control 5A")
        form = wait_for("Form5A", lambda: find(app, "dialog", "Form5A"))
        check("LED and buzzer" in form.description, f"Form5A describes itself: {form.description!r}")
        press(find(form, "push button", "Next"), "press")
        wait_for("Form5A closed", lambda: find(app, "dialog", "Form5A") is None, 10)

        # 4Eh: the inner groups by their own names; the key pad one Tab stop, arrows inside it.
        click(app, "Barcode data setting command 4E")
        barcode = wait_for("the 4Eh composer", lambda: find(app, "dialog", "4Eh Barcode Data Setting command"))
        groups = [n.name for n in walk(barcode) if n.getRoleName() == "panel"]
        check("CodeSet" in groups and "Start / End Characters" in groups, f"the 4Eh groups read {groups}")
        focus_on(barcode, "push button", "A")
        key("Right")
        wait_for("B focused", lambda: focused_name(barcode) == ("push button", "B"), 5)
        key("Down", "space")
        data = wait_for("the barcode data", lambda: find(barcode, description=None, name=None) and next(
            (n for n in walk(barcode) if n.getRoleName() == "label" and "as characters" in n.description), None), 10)
        check(data.description.endswith(": L"), f"Down from B reaches L; the data reads {data.description!r}")
        key("Tab")
        after = wait_for("the focus after Tab", lambda: focused(barcode), 5)
        pad = find(barcode, "panel", "Characters")
        check(after.parent != pad, f"Tab leaves the key pad for {after.getRoleName()} {after.name!r}")
        wait_for("the composer active", lambda: True)
        key("Escape")
        # Escape is kept from closing the composer: its close box is the only way out besides ">>".
        barcode_window = find(app, "dialog", "4Eh Barcode Data Setting command")
        barcode_window.queryComponent().grabFocus()
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "4Eh Barcode", "windowclose"], check=False)
        wait_for("the 4Eh composer closed", lambda: find(app, "dialog", "4Eh Barcode Data Setting command") is None, 10)

        # The card face window and its picture.
        press(wait_for("View > Card Face", lambda: find(app, "menu item", "Card Face")), "press")
        face = wait_for("the card face window", lambda: next((w for w in children(app) if w.name == "Card Face"), None))
        check(face.getRoleName() in ("frame", "window"), f"the card face window reads as a {face.getRoleName()}")
        picture = find(face, name="Card face")
        check(picture is not None and picture.getRoleName() == "image" and "Picture" in picture.description,
              f"its picture reads as {picture.getRoleName()!r}: {picture.description!r}")
        # Every focus stop of the window has a name, the scrolled view of the picture too.
        unnamed = [n.getRoleName() for n in walk(face) if n.getState().contains(pyatspi.STATE_FOCUSABLE) and
                   n.getState().contains(pyatspi.STATE_SHOWING) and not n.name]
        check(not unnamed, f"the card face window's focus stops all have names (unnamed: {unnamed})")
        # A combo box carries its current value as its text, where a screen reader looks for it.
        zoom = wait_for("the zoom box", lambda: find(face, "combo box"))
        value = zoom.queryText().getText(0, -1)
        check(value == zoom.name == "1x", f"the zoom box reads its value {value!r} as text")

        # Tab leaves the transaction log's table.
        press(wait_for("View > Transaction Log", lambda: find(app, "menu item", "Transaction Log")), "press")
        log = wait_for("the log window", lambda: next((w for w in children(app) if w.name == "Transaction Log"), None))
        table = wait_for("the log's table", lambda: find(log, "table"))
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Transaction Log", "windowfocus"],
                       check=True, timeout=20)
        table.queryComponent().grabFocus()
        wait_for("the table focused", lambda: focused(log) is not None, 10)
        reached = []
        for _ in range(4):
            key("Tab")
            time.sleep(0.3)
            node = next((n for n in walk(log) if n.getRoleName() == "push button" and
                         n.getState().contains(pyatspi.STATE_FOCUSED)), None)
            reached.append(None if node is None else node.name)
        check(any(name and "Save" in name for name in reached), f"Tab from the table reaches {reached}")
    finally:
        end_all(console, unit)
    return 0


if __name__ == "__main__":
    sys.exit(main())
