"""The console as a keyboard user with Orca meets it, against the simulated unit: each command's result is
spoken once, while the keyboard focus stays where it is.

- 58h by Space: Orca speaks the ROM version line.
- 58h again, answered by the bare reject: Orca speaks the reject text.
- 21h with no card, its time-out shortened: while it waits the focus rests on the 54h cancel; Orca speaks
  the time-up text; the focus comes back to 21h.
- 41h through its composer, closed by Ctrl+W: the answer is spoken once after the main window is back and
  active, and the answer before it is not spoken again when the main window reappears.
- Send in Tools > Send Raw Packet...: Orca speaks its answer too, though the dialog gives the focus back
  to Send only after the transaction has ended.
- A combo box (Zoom in the Card Face window) is spoken with its value when it takes the focus, and its new
  value once when the arrow keys change it.
- A key of the 4Eh key pad: the character it adds is spoken once, without the composer's title.
- AT-SPI: one notification appears per transaction, carrying the text Orca spoke, and no focus event
  ever lands on a command button that would send another command while one waits.
"""
import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_tree import children, console_app, find, press, retry, walk  # noqa: E402

BUILD = os.environ["PELMORA_BUILD_DIR"]
WORK = os.environ["PELMORA_ORCA_WORK"]
RUNNER = os.environ["PELMORA_ORCA_RUNNER"]
ROM = "ORCA Ver 4.32"
# The console's time-outs are this many times shorter: the 21h wait lasts 2 s instead of 20 s.
TIME_DIVISOR = 10

processes = []
notifications = []  # (time, name) of every notification the console showed
focus_events = []  # (time, role, name) of every object that took the focus


def fail(message):
    print(f"FAIL: {message}")
    spoken_so_far = spoken() if os.path.exists(debug_path()) else []
    print("Orca spoke:", *(f"  {line!r}" for line in spoken_so_far), sep="\n")
    out = os.path.join(WORK, "orca.out")
    if os.path.exists(out):
        with open(out, errors="replace") as f:
            print("Orca's output (end):", f.read()[-2000:], sep="\n")
    if os.path.exists(debug_path()):
        with open(debug_path(), errors="replace") as f:
            print("Orca's debug file (end):", *f.readlines()[-25:], sep="")
    sys.exit(1)


def pump(seconds):
    """Lets AT-SPI events reach the listeners for about this long."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, find, seconds=20.0):
    console = lambda: next((process for process, name in processes if name == "pelmora"), None)  # noqa: E731
    return retry(what, find, seconds, console, lambda: pump(0.1), fail)


def debug_path():
    return os.path.join(WORK, "orca.debug")


def spoken():
    """Every utterance Orca sent to speech so far, in order."""
    with open(debug_path(), errors="replace") as debug:
        return re.findall(r"SPEECH OUTPUT: '(.*)' *\{'established", debug.read())


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def on_event(event):
    try:
        source = event.source
        if source.get_application().get_name() != "pelmora":
            return
        role = source.get_role_name()
        if event.type.startswith("object:state-changed:showing") and event.detail1 and role == "notification":
            notifications.append((time.monotonic(), source.get_name()))
        elif event.type.startswith("object:state-changed:focused") and event.detail1:
            focus_events.append((time.monotonic(), role, source.get_name()))
    except Exception:
        pass


def start(name, args, **kwargs):
    process = subprocess.Popen(args, **kwargs)
    processes.append((process, name))
    return process


def stop_all():
    for process, _ in reversed(processes):
        if process.poll() is None:
            process.terminate()
    for process, _ in reversed(processes):
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            process.kill()  # Orca may not answer a TERM while it waits on its main loop
            process.wait()
    # The speech server Orca started on its own: found by the work folder in its command line.
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if WORK.encode() in cmdline.read():
                    os.kill(int(pid), signal.SIGTERM)
        except (OSError, ProcessLookupError):
            continue


def press_on(app, button_name, expected_text, focus_while_waiting):
    """Focuses a button, presses Space and waits until Orca has spoken expected_text (or one of the texts
    of a tuple)."""
    texts = (expected_text,) if isinstance(expected_text, str) else expected_text
    said = lambda line: any(text in line for text in texts)  # noqa: E731
    button = wait_for(f"the {button_name!r} button", lambda: find(app, "push button", button_name))
    # Looked up first: during the short wait only its state is asked for.
    rest = None if focus_while_waiting is None else wait_for(
        f"the {focus_while_waiting!r} button", lambda: find(app, "push button", focus_while_waiting))
    button.queryComponent().grabFocus()
    wait_for(f"{button_name!r} focused", lambda: button.getState().contains(pyatspi.STATE_FOCUSED), 10)
    before = len(spoken())
    shown_before = len(notifications)
    started = time.monotonic()
    key("space")
    if focus_while_waiting is not None:
        wait_for(f"the focus on {focus_while_waiting!r} while {button_name!r} waits",
                 lambda: rest.getState().contains(pyatspi.STATE_FOCUSED), 5)
        print(f"ok: while {button_name!r} waits the focus rests on {rest.name!r}")
    wait_for(f"Orca speaking {expected_text!r}",
             lambda: any(said(line) for line in spoken()[before:]), 30)
    pump(0.5)
    heard = [line for line in spoken()[before:] if said(line)]
    if len(heard) != 1:
        fail(f"{expected_text!r} spoken {len(heard)} times: {heard}")
    shown = [name for _, name in notifications[shown_before:]]
    if len(shown) != 1 or not said(shown[0]):
        fail(f"notifications after {button_name!r}: {shown}")
    wait_for(f"the focus back on {button_name!r}", lambda: button.getState().contains(pyatspi.STATE_FOCUSED),
             5)
    # Between the press and the end, the focus never went to a button that sends another command.
    for when, role, name in focus_events:
        if when >= started and role == "push button" and name not in (button_name, focus_while_waiting):
            fail(f"while {button_name!r} waited the focus went to {name!r}")
    print(f"ok: Orca spoke {heard[0]!r} once; one notification {shown[0]!r}; focus back on {button_name!r}")


def focus_window(name):
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", name, "windowfocus"], check=True,
                   timeout=20)


def compose_and_close_41h(app, answers, said_before):
    """41h by Space; its composer (the main window hidden meanwhile) closed by Ctrl+W, which sends the print
    text; then, as a window manager does, the Card Face window made active first (it is open behind) and
    the main window after it. Orca speaks the answer once and not the text said before it again."""
    button = wait_for("the 41h button", lambda: find(app, "push button", "Print Data Setting 41"))
    button.queryComponent().grabFocus()
    wait_for("41h focused", lambda: button.getState().contains(pyatspi.STATE_FOCUSED), 10)
    before = len(spoken())
    shown_before = len(notifications)
    key("space")
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "41h Data String", "windowfocus"],
                   check=True, timeout=20)
    composer = wait_for("the 41h composer", lambda: find(
        app, "dialog", "41h Data String = Control Header String + Text Data String"))
    wait_for("the 41h composer active", lambda: composer.getState().contains(pyatspi.STATE_ACTIVE), 10)
    key("ctrl+w")
    focus_window("Card Face")
    focus_window("Trelko Rewrite Card Command")
    wait_for(f"Orca speaking one of {answers}",
             lambda: any(any(a in line for a in answers) for line in spoken()[before:]), 30)
    pump(1.0)
    heard = [line for line in spoken()[before:] if any(a in line for a in answers)]
    again = [line for line in spoken()[before:] if said_before in line]
    if len(heard) != 1 or again:
        fail(f"after 41h Orca spoke {heard} and again {again}")
    shown = [name for _, name in notifications[shown_before:]]
    if len(shown) != 1:
        fail(f"notifications after 41h: {shown}")
    wait_for("the focus back on 41h", lambda: button.getState().contains(pyatspi.STATE_FOCUSED), 5)
    print(f"ok: after the 41h composer closed Orca spoke {heard[0]!r} once, and not {said_before!r} again")


def spoken_once_after(before, text, what):
    """Waits until Orca has spoken text (a whole utterance, a final full stop aside) and checks it did so once."""
    said = lambda line: line.rstrip(".").endswith(text)  # noqa: E731
    wait_for(f"Orca speaking {text!r} {what}", lambda: any(said(line) for line in spoken()[before:]), 10)
    pump(0.5)
    heard = [line for line in spoken()[before:] if said(line)]
    if len(heard) != 1:
        fail(f"{what} Orca spoke {heard}")
    return heard[0]


def combo_box_value(app):
    """The Zoom box takes the focus: its label, role and value are spoken; Down and Up each speak the new
    value once."""
    focus_window("Card Face")
    zoom = wait_for("the zoom box", lambda: find(app, "combo box", "1x"))
    before = len(spoken())
    zoom.queryComponent().grabFocus()
    wait_for("Orca naming the zoom box", lambda: any("Zoom" in line for line in spoken()[before:]), 10)
    named = next(i for i, line in enumerate(spoken()[before:]) if "Zoom" in line) + before
    spoken_once_after(named, "1x", "when the zoom box took the focus")
    print("ok: the zoom box is spoken with its value 1x")
    for step, value in (("Down", "2x"), ("Up", "1x")):
        before = len(spoken())
        key(step)
        line = spoken_once_after(before, value, f"after {step} in the zoom box")
        print(f"ok: {step} in the zoom box: Orca spoke {line!r} once")


def key_pad_speaks_its_key(app):
    """Space on the 4Eh key pad's A: Orca speaks the A the key added, once and briefly."""
    focus_window("Trelko Rewrite Card Command")
    button = wait_for("the 4Eh button", lambda: find(app, "push button", "Barcode data setting command 4E"))
    button.queryComponent().grabFocus()
    wait_for("4Eh focused", lambda: button.getState().contains(pyatspi.STATE_FOCUSED), 10)
    key("space")
    focus_window("4Eh Barcode")
    composer = wait_for("the 4Eh composer", lambda: find(app, "dialog", "4Eh Barcode Data Setting command"))
    key_a = wait_for("the key A", lambda: find(composer, "push button", "A"))
    key_a.queryComponent().grabFocus()
    wait_for("A focused", lambda: key_a.getState().contains(pyatspi.STATE_FOCUSED), 10)
    pump(1.0)
    before = len(spoken())
    shown_before = len(notifications)
    key("space")
    line = spoken_once_after(before, "A", "after Space on the key A")
    if "4Eh" in line:
        fail(f"the key's character came with the composer's title: {line!r}")
    shown = [name for _, name in notifications[shown_before:]]
    if shown != ["A"]:
        fail(f"notifications after the key A: {shown}")
    print(f"ok: the key A: Orca spoke {line!r} once")


def main():
    home = os.path.join(WORK, "home")
    modules = os.path.join(home, ".config", "speech-dispatcher", "modules")
    os.makedirs(modules)
    # A speech server that says nothing: a module that runs `true` and a sound device that drops all.
    with open(os.path.join(home, ".config", "speech-dispatcher", "speechd.conf"), "w") as conf:
        conf.write('AddModule "silent" "sd_generic" "silent.conf"\nDefaultModule silent\n'
                   'AudioOutputMethod "alsa"\nAudioALSADevice "null"\n')
    with open(os.path.join(modules, "silent.conf"), "w") as conf:
        conf.write('GenericExecuteSynth "true"\nAddVoice "en" "MALE1" "en"\n')
    orca_env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    start("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    orca_log = open(os.path.join(WORK, "orca.out"), "w")
    start("orca", ["/usr/bin/python3", RUNNER, debug_path()], env=orca_env, stdout=orca_log, stderr=orca_log)
    wait_for("Orca started", lambda: os.path.exists(debug_path()) and "Screen reader on." in spoken(), 30)

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:showing")
    listener.register("object:state-changed:focused")

    unit = start("pelmora-unit", [f"{BUILD}/sim/pelmora-unit", "--quiet", "--rom-version", ROM, "--reject-every", "2"],
                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    device = unit.stdout.readline().strip()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               PELMORA_TEST_TIME_DIVISOR=str(TIME_DIVISOR))
    start("pelmora", [f"{BUILD}/app/pelmora", "--port", device], env=env)
    app = wait_for("the console on the accessibility bus", console_app, 30)
    wait_for("the main window", lambda: find(app, "push button", "ROM Version Request 58"), 30)
    # The keyboard goes to the console's window (there is no window manager to give it).
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Trelko Rewrite Card Command",
                    "windowfocus"], check=True, timeout=20)

    press_on(app, "ROM Version Request 58", f"ROM Version: {ROM}", None)
    press_on(app, "ROM Version Request 58", "&H10: Reject Response", None)
    press_on(app, "First Track Read 21", "Time up!", "Card Insertion Wait Status Cancel 54")
    press(wait_for("View > Card Face", lambda: find(app, "menu item", "Card Face")), "press")
    wait_for("the card face window", lambda: find(app, name="Card face view"))
    focus_window("Trelko Rewrite Card Command")
    compose_and_close_41h(app, ("20h: Normal Status", "&H10: Reject Response"), "Time up!")
    # Tools > Send Raw Packet... by its mnemonics; its Send gives the focus back after the transaction
    # ended, which must not cost the spoken answer (the bare reject or the ROM line, as the unit counts).
    key("alt+t")
    key("Return")
    wait_for("the raw packet dialog", lambda: find(app, "dialog", "Send Raw Packet"))
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Send Raw Packet", "windowfocus"],
                   check=True, timeout=20)
    press_on(app, "Send", ("&H10: Reject Response", f"ROM Version: {ROM}"), None)
    press_on(app, "Send", ("&H10: Reject Response", f"ROM Version: {ROM}"), None)
    combo_box_value(app)
    key_pad_speaks_its_key(app)
    return 0


if __name__ == "__main__":
    try:
        code = main()
    finally:
        stop_all()
    sys.exit(code)
