"""Reads the X clipboard as a native X program does when it pastes, for the tests that check what
reaches programs outside Wine: the CLIPBOARD selection converted to one target, through libX11.

Usage: x_selection.py TARGET OUTPUT
OUTPUT gets the target's bytes (for TARGETS, the names of the targets on offer, one a line).
Large data arrives in pieces (INCR), as the owner chooses. Exits with 1 when the selection has no
owner, refuses the target or does not answer within 10 seconds.
"""
import ctypes
import sys
import time

SELECTION_NOTIFY, PROPERTY_NOTIFY, PROPERTY_NEW_VALUE = 31, 28, 0
PROPERTY_CHANGE_MASK = 1 << 22
ANY_PROPERTY_TYPE = 0
TIMEOUT = 10.0

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
    [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetAtomName.restype = ctypes.c_void_p
x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XFree.argtypes = [ctypes.c_void_p]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]


class SelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class PropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("selection", SelectionEvent), ("property", PropertyEvent),
                ("pad", ctypes.c_long * 24)]


class SelectionError(Exception):
    pass


def next_event(display, wanted, deadline):
    event = Event()
    while time.monotonic() < deadline:
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            if wanted(event):
                return event
        time.sleep(0.01)
    raise SelectionError("no answer")


def take_property(display, window, prop):
    """The property's type, item size in bits and bytes; deleted after reading."""
    kind, size, count, after, data = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(),
                                      ctypes.c_void_p())
    x.XGetWindowProperty(display, window, prop, 0, 1 << 28, 1, ANY_PROPERTY_TYPE, ctypes.byref(kind),
                         ctypes.byref(size), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
    # Items of 32 bits come as C longs.
    width = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}.get(size.value, 0)
    raw = ctypes.string_at(data, count.value * width) if data.value else b""
    if data.value:
        x.XFree(data)
    return kind.value, size.value, raw


def read(target_name):
    display = x.XOpenDisplay(None)
    if not display:
        raise SelectionError("no display")
    atom = lambda name: x.XInternAtom(display, name.encode(), 0)
    clipboard, target, prop, incr = atom("CLIPBOARD"), atom(target_name), atom("FENRIK_TEST_SELECTION"), atom("INCR")
    if not x.XGetSelectionOwner(display, clipboard):
        raise SelectionError("the clipboard has no owner")
    window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    x.XSelectInput(display, window, PROPERTY_CHANGE_MASK)
    x.XConvertSelection(display, clipboard, target, prop, window, 0)
    x.XFlush(display)
    deadline = time.monotonic() + TIMEOUT
    notify = next_event(display, lambda e: e.type == SELECTION_NOTIFY, deadline)
    if notify.selection.property == 0:
        raise SelectionError("target refused")
    kind, _, data = take_property(display, window, prop)
    if kind == incr:
        data = b""
        while True:
            next_event(display, lambda e: e.type == PROPERTY_NOTIFY and e.property.atom == prop and
                       e.property.state == PROPERTY_NEW_VALUE, deadline)
            _, _, piece = take_property(display, window, prop)
            if not piece:
                break
            data += piece
    elif target_name == "TARGETS":
        longs = [int.from_bytes(data[i:i + ctypes.sizeof(ctypes.c_long)], sys.byteorder)
                 for i in range(0, len(data), ctypes.sizeof(ctypes.c_long))]
        names = []
        for value in longs:
            name = x.XGetAtomName(display, value)
            names.append(ctypes.string_at(name).decode())
            x.XFree(name)
        data = "".join(name + "\n" for name in names).encode()
    return data


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write(__doc__)
        return 2
    try:
        data = read(arguments[0])
    except SelectionError as error:
        sys.stderr.write("x_selection: %s\n" % error)
        return 1
    with open(arguments[1], "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
