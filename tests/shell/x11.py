"""The few X11 requests the window tests and the window benchmark need,
through ctypes: find the application's top-level window, ask it to close as a
window manager would, tell whether it is mapped, list its popups, read one pixel
or all of it, and type keys through the XTEST extension."""

import ctypes
import ctypes.util
import struct
import time
import zlib

_x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", Window),
        ("message_type", Atom),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _Image(ctypes.Structure):
    """The leading members of XImage."""
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


def _png(width, height, rows):
    """A PNG file of 8-bit RGB `rows` (bytes, one per line)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _Attributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = Window
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = Atom
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                          ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_x.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(_Attributes)]
_x.XKeysymToKeycode.restype = ctypes.c_ubyte
_x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                         ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x.XGetPixel.restype = ctypes.c_ulong
_x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
_x.XDestroyImage.argtypes = [ctypes.c_void_p]
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
# A request on a window that is gone or not mapped fails with an X error, whose
# default handler ends the process; the requests here report failure instead.
_ignore_errors = _ERROR_HANDLER(lambda display, event: 0)
_x.XSetErrorHandler(_ignore_errors)
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
XK_CONTROL_L = 0xFFE3
XK_SHIFT_L = 0xFFE1
XK_TAB = 0xFF09
XK_RETURN = 0xFF0D
XK_ESCAPE = 0xFF1B
XK_SPACE = 0x20


class Display:
    def __init__(self):
        self.dpy = _x.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("cannot open the X display")
        self.root = _x.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            _x.XCloseDisplay(self.dpy)
            self.dpy = None

    def _children(self, window):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _x.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                             ctypes.byref(children), ctypes.byref(count)):
            return []
        out = [children[i] for i in range(count.value)]
        if children:
            _x.XFree(children)
        return out

    def find(self, title, timeout=20.0, exclude=(), poll=0.2):
        """The top-level window whose name is `title` (other than those in `exclude`),
        looked for every `poll` seconds."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for w in self._children(self.root):
                name = ctypes.c_char_p()
                if _x.XFetchName(self.dpy, w, ctypes.byref(name)) and name.value:
                    found = name.value.decode() == title
                    _x.XFree(name)
                    if found and w not in exclude and self.size(w)[0] >= 400:
                        return w
            time.sleep(poll)
        raise RuntimeError(f"no window named {title!r}")

    def size(self, window):
        attrs = _Attributes()
        _x.XGetWindowAttributes(self.dpy, window, ctypes.byref(attrs))
        return attrs.width, attrs.height

    def viewable(self, window):
        attrs = _Attributes()
        _x.XGetWindowAttributes(self.dpy, window, ctypes.byref(attrs))
        return attrs.map_state == IS_VIEWABLE

    def wait_viewable(self, window, want, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.viewable(window) == want:
                return True
            time.sleep(0.1)
        return False

    def pixel(self, window, x, y):
        """The 0xRRGGBB value of the pixel at (x, y) in `window` as drawn now (on a
        24-bit screen), or None when the window cannot be read (not mapped, gone)."""
        image = _x.XGetImage(self.dpy, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        value = _x.XGetPixel(image, 0, 0) & 0xFFFFFF
        _x.XDestroyImage(image)
        return value

    def capture_png(self, window):
        """The window's content as it is on the screen now, as a PNG file (a
        24-bit screen, 32 bits per pixel, least significant byte first)."""
        width, height = self.size(window)
        image = _x.XGetImage(self.dpy, window, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            raise RuntimeError("cannot read the window's content")
        try:
            info = _Image.from_address(image)
            if info.bits_per_pixel != 32 or info.byte_order != 0:
                raise RuntimeError(f"unexpected image layout: {info.bits_per_pixel} bits per pixel")
            data = ctypes.string_at(info.data, info.bytes_per_line * height)
        finally:
            _x.XDestroyImage(image)
        rows = []
        for y in range(height):
            line = data[y * info.bytes_per_line:y * info.bytes_per_line + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return _png(width, height, rows)

    def request_close(self, window):
        """WM_DELETE_WINDOW, as the window's close button sends it."""
        ev = _Event()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = window
        ev.xclient.message_type = _x.XInternAtom(self.dpy, b"WM_PROTOCOLS", False)
        ev.xclient.format = 32
        ev.xclient.data[0] = _x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", False)
        ev.xclient.data[1] = 0  # CurrentTime
        _x.XSendEvent(self.dpy, window, False, 0, ctypes.byref(ev))
        _x.XSync(self.dpy, False)

    def popups(self, exclude=()):
        """The mapped override-redirect top-level windows (menus, a select's list)
        other than those in `exclude`, each as (window, x, y, width, height)."""
        out = []
        for w in self._children(self.root):
            attrs = _Attributes()
            if (w not in exclude and _x.XGetWindowAttributes(self.dpy, w, ctypes.byref(attrs))
                    and attrs.override_redirect and attrs.map_state == IS_VIEWABLE
                    and attrs.width > 8 and attrs.height > 8):
                out.append((w, attrs.x, attrs.y, attrs.width, attrs.height))
        return out

    def key(self, keysym, modifiers=(), window=None):
        """Presses the key `keysym` with the modifier keysyms held, on `window` when
        given (it gets the keyboard focus first)."""
        if window is not None:
            _x.XSetInputFocus(self.dpy, window, 1, 0)  # RevertToPointerRoot, CurrentTime
            _x.XSync(self.dpy, False)
            time.sleep(0.2)
        codes = [_x.XKeysymToKeycode(self.dpy, k) for k in (*modifiers, keysym)]
        presses = [(code, True) for code in codes] + [(code, False) for code in reversed(codes)]
        for code, down in presses:
            _xtst.XTestFakeKeyEvent(self.dpy, code, down, 0)
            _x.XSync(self.dpy, False)
            time.sleep(0.05)

    def ctrl_key(self, letter, window=None):
        """Presses Ctrl+<letter>, on `window` when given (it gets the keyboard focus first)."""
        self.key(ord(letter), (XK_CONTROL_L,), window)
