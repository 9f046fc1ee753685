"""The accessible tree as the checks of the console walk it over AT-SPI, and the end of their processes."""
import subprocess
import sys
import time

import pyatspi


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def find(root, role=None, name=None, description=None):
    for node in walk(root):
        try:
            if role is not None and node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if description is not None and node.description != description:
                continue
            return node
        except Exception:
            continue
    return None


def console_app():
    """The console on the accessibility bus, or None while it is not there."""
    desktop = pyatspi.Registry.getDesktop(0)
    for a in children(desktop):
        if a is not None and a.name == "pelmora":
            return a
    return None


def press(node, action):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i).lower() == action:
            actions.doAction(i)
            return
    sys.exit(f"FAIL: {node.name!r} offers no {action!r} action")


def exit_failing(message):
    sys.exit(f"FAIL: {message}")


def retry(what, find, seconds, console, pause, fail=exit_failing):
    """Retries find() until it gives something, pause() between tries; fails when the seconds pass or the
    console's process (what console() gives, None before it starts) has ended."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        process = console()
        if process is not None and process.poll() is not None:
            fail(f"{what}: the console ended (exit status {process.returncode})")
        try:
            found = find()
            if found:
                return found
        except Exception as error:  # the bus may not answer yet, or a window is being replaced
            last_error = error
        pause()
    fail(f"{what} (last error: {last_error})")


def end_all(*processes):
    """Asks each process to end, and ends it outright when it does not within a while."""
    for process in processes:
        process.terminate()
    for process in processes:
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
