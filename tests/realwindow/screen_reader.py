"""Reads the running program through AT-SPI as a screen reader does, and
answers a dictation drill through XTEST keys (xdotool) meanwhile.

Usage: screen_reader.py WINDOW_ID START_X START_Y LIMIT_SECONDS
The drill has 10 questions, each ん (only row 10 is on). Prints what a
screen reader is told (each name change heard, in order) and exits non-zero
when a name read or heard is missing or wrong."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

window, start_x, start_y, limit = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
heard = []  # (object, new name), in the order the events came
app = panel = hint = rest = errors = None


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    print("heard so far:", file=sys.stderr)
    for who, name in heard:
        print(f"  {label(who)}: {name}", file=sys.stderr)
    sys.exit(1)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def pump_until(test, what):
    """Runs the events' loop until test() holds; fails after the limit."""
    end = time.monotonic() + limit
    while True:
        pump()
        try:
            if test():
                return
        except GLib.Error:
            pass  # the program is still building its tree
        if time.monotonic() > end:
            fail(what)
        time.sleep(0.05)


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def on_name(event):
    # Qt's event names the object, not its new name: a screen reader reads
    # the name when it takes the event, as this does.
    try:
        event.source.clear_cache()
        heard.append((event.source, event.source.name))
    except GLib.Error:
        pass  # gone already


def find_app():
    global app
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "Silbenwerker":
            app = a
            return any(o.name == "Zeichen" for o in walk(a))
    return False


pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
pump_until(find_app, "no application 'Silbenwerker' on the accessibility bus, or no panel 'Zeichen'")

objects = list(walk(app))


def one(test, what):
    found = [o for o in objects if test(o)]
    if len(found) != 1:
        fail(f"{len(found)} objects are {what}")
    return found[0]

panel = one(lambda o: o.name == "Zeichen", "the panel 'Zeichen'")
hint = one(lambda o: o.description == "Hinweis", "the hint line")
rest = one(lambda o: o.description == "Verbleibende Fragen", "the questions left")
errors = one(lambda o: o.description == "Fehler", "the error counter")
cell = one(lambda o: o.name == "ん n", "the cell 'ん n'")


def label(acc):
    for o, n in ((panel, "Frage"), (hint, "Hinweis"), (rest, "Verbleibende Fragen"), (errors, "Fehler")):
        if acc == o:
            return n
    if acc.parent == panel:
        return "Zeichen im Feld"
    return f"{acc.getRoleName()} ({acc.description})"


def role(acc):
    return acc.getRoleName()


print("Read at the start:")
for o in (panel, hint, rest, errors, cell):
    print(f"  {role(o)} '{o.name}'" + (f" ({o.description})" if o.description else ""))


def xdotool(*args):
    """Sends keys or clicks, taking the events meanwhile, so that each name
    is read close to its change."""
    p = subprocess.Popen(["xdotool", *args])
    while p.poll() is None:
        pump()
        time.sleep(0.005)
    if p.returncode != 0:
        fail(f"xdotool {' '.join(args)} failed")


def read(o):
    """The name as the program gives it now, not as an earlier event left it."""
    o.clear_cache()
    return o.name


def shows(*pairs):
    return lambda: all(read(o) == n for o, n in pairs)


def was_heard(o, name):
    return any(who == o and n == name for who, n in heard)


def step(what, keys, changed, unchanged=()):
    """Does keys, then waits until each (object, name) of changed is read
    and heard, and those of unchanged are read."""
    keys()
    pump_until(shows(*changed, *unchanged),
               what + ": names read " + ", ".join(f"{label(o)} '{o.name}'" for o, _ in (*changed, *unchanged)))
    pump_until(lambda: all(was_heard(o, n) for o, n in changed),
               what + ": no change heard for " + ", ".join(f"{label(o)} '{n}'" for o, n in changed
                                                         if not was_heard(o, n)))


def typed(text):
    def keys():
        subprocess.run(["xdotool", "windowfocus", "--sync", window], stderr=subprocess.DEVNULL)
        xdotool("type", "--delay", "30", text)
        xdotool("key", "Return")
    return keys


question = "Frage {} von 10: bitte zuhören"
step("start", lambda: xdotool("mousemove", "--window", window, start_x, start_y, "click", "1"),
     [(panel, question.format(1)), (rest, "10")], [(errors, "0")])
step("wrong answer 'mu'", typed("mu"), [(hint, "Richtig: n"), (errors, "1")], [(panel, question.format(1))])
step("right answer 'nn'", typed("nn"), [(panel, question.format(2)), (rest, "9")], [(errors, "1")])

# The cells say their names again as the chart turns to kana, and the
# clock ticks in the status line: counted, not listed.
print("What a screen reader was told (names changed, in order):")
others = {}
for who, name in heard:
    what = label(who)
    if who in (panel, hint, rest, errors) or who.parent == panel:
        print(f"  {what}: {name}")
    else:
        others[who.getRoleName()] = others.get(who.getRoleName(), 0) + 1
print("  and of the others: " + ", ".join(f"{n} of a {r}" for r, n in sorted(others.items())))
print("Read at the end:")
for o in (panel, hint, rest, errors):
    print(f"  {role(o)} '{o.name}'" + (f" ({o.description})" if o.description else ""))
