"""libluseamless through ctypes: a LuSeamless playlist played from Python, no build step.

    with luseamless.Piece("demo.xml") as piece:
        piece.set_duration(60)
        channels, rate = piece.format()
        while frames := piece.read_s16(4096):
            ...  # bytes of 16-bit little-endian values, channels interleaved

The library is found by LUSEAMLESS_LIBRARY (a path), else as the system finds libluseamless.so.1
or luseamless.dll. A failed call raises luseamless.Error with the library's status and reason.
"""

import ctypes
import ctypes.util
import math
import os
import sys

# luseamless.h's LUSEAMLESS_UNITS_PER_SECOND: time is counted in 100 ns units.
UNITS_PER_SECOND = 10_000_000

OK, END, NOT_FOUND = 0, 1, 2


class Error(Exception):
    def __init__(self, status, text):
        super().__init__(text)
        self.status = status


class Entry(ctypes.Structure):
    _fields_ = [("sample_id", ctypes.c_int32), ("start", ctypes.c_int64),
                ("duration", ctypes.c_int64), ("file", ctypes.c_char_p)]


def _library():
    path = os.environ.get("LUSEAMLESS_LIBRARY") or ctypes.util.find_library("luseamless")
    if not path:
        path = "luseamless.dll" if sys.platform == "win32" else "libluseamless.so.1"
    library = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    size = ctypes.c_size_t
    i64 = ctypes.c_int64
    pointer = ctypes.POINTER
    signatures = {
        "luseamless_version": (ctypes.c_char_p, []),
        "luseamless_status_text": (ctypes.c_char_p, [ctypes.c_int]),
        "luseamless_open": (ctypes.c_int, [ctypes.c_char_p, pointer(handle)]),
        "luseamless_close": (ctypes.c_int, [handle]),
        "luseamless_error": (ctypes.c_char_p, [handle]),
        "luseamless_set_duration": (ctypes.c_int, [handle, i64]),
        "luseamless_set_fade": (ctypes.c_int, [handle, i64]),
        "luseamless_format": (ctypes.c_int, [handle, pointer(ctypes.c_uint32),
                                             pointer(ctypes.c_uint32)]),
        "luseamless_length": (ctypes.c_int, [handle, pointer(i64), pointer(i64)]),
        "luseamless_position": (ctypes.c_int, [handle, pointer(i64), pointer(i64)]),
        "luseamless_read_s16": (ctypes.c_int, [handle, ctypes.c_void_p, size, pointer(size)]),
        "luseamless_read_float": (ctypes.c_int, [handle, ctypes.c_void_p, size, pointer(size)]),
        "luseamless_seek_time": (ctypes.c_int, [handle, i64]),
        "luseamless_seek_frame": (ctypes.c_int, [handle, i64]),
        "luseamless_entry_count": (ctypes.c_int, [handle, pointer(size)]),
        "luseamless_entry_at": (ctypes.c_int, [handle, size, pointer(Entry)]),
        "luseamless_meta": (ctypes.c_int, [handle, ctypes.c_char_p, pointer(ctypes.c_char_p)]),
        "luseamless_meta_count": (ctypes.c_int, [handle, pointer(size)]),
        "luseamless_meta_at": (ctypes.c_int, [handle, size, pointer(ctypes.c_char_p),
                                              pointer(ctypes.c_char_p)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


_lib = _library()


def version():
    return _lib.luseamless_version().decode()


def units(seconds):
    """Seconds to the library's units, rounded down as the luseamless tool rounds them."""
    return math.floor(seconds * UNITS_PER_SECOND)


class Piece:
    """One opened playlist, started at its default length and fade."""

    def __init__(self, path):
        self._handle = ctypes.c_void_p()
        status = _lib.luseamless_open(os.fsencode(path), ctypes.byref(self._handle))
        if status != OK:
            text = _lib.luseamless_error(self._handle).decode(errors="replace")
            self.close()
            raise Error(status, text)
        self._channels, self._rate = self.format()

    def close(self):
        if self._handle:
            _lib.luseamless_close(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def _check(self, status, allowed=(OK,)):
        if status not in allowed:
            raise Error(status, _lib.luseamless_error(self._handle).decode(errors="replace"))
        return status

    def set_duration(self, seconds):
        """Before the first read or seek."""
        self._check(_lib.luseamless_set_duration(self._handle, units(seconds)))

    def set_fade(self, seconds):
        """Before the first read or seek; 0 switches the fade off."""
        self._check(_lib.luseamless_set_fade(self._handle, units(seconds)))

    def format(self):
        """(channels, sample rate)"""
        channels, rate = ctypes.c_uint32(), ctypes.c_uint32()
        self._check(_lib.luseamless_format(self._handle, ctypes.byref(channels),
                                           ctypes.byref(rate)))
        return channels.value, rate.value

    def length(self):
        """(frames, units)"""
        frames, time = ctypes.c_int64(), ctypes.c_int64()
        self._check(_lib.luseamless_length(self._handle, ctypes.byref(frames), ctypes.byref(time)))
        return frames.value, time.value

    def position(self):
        """(frame, units) of the next read."""
        frame, time = ctypes.c_int64(), ctypes.c_int64()
        self._check(_lib.luseamless_position(self._handle, ctypes.byref(frame), ctypes.byref(time)))
        return frame.value, time.value

    def _read(self, function, value_type, frames):
        buffer = (value_type * (frames * self._channels))()
        read = ctypes.c_size_t()
        status = self._check(function(self._handle, buffer, frames, ctypes.byref(read)), (OK, END))
        if status == END:
            return b""
        return bytes(buffer)[:read.value * self._channels * ctypes.sizeof(value_type)]

    def read_s16(self, frames):
        """Up to frames frames as bytes of 16-bit values in the machine's order; b"" at the end."""
        return self._read(_lib.luseamless_read_s16, ctypes.c_int16, frames)

    def read_float(self, frames):
        """The same frames as bytes of 32-bit floats."""
        return self._read(_lib.luseamless_read_float, ctypes.c_float, frames)

    def seek(self, seconds):
        self._check(_lib.luseamless_seek_time(self._handle, units(seconds)))

    def seek_frame(self, frame):
        self._check(_lib.luseamless_seek_frame(self._handle, frame))

    def entries(self):
        """The arranged piece: (sample id, start, duration, file), times in units."""
        count = ctypes.c_size_t()
        self._check(_lib.luseamless_entry_count(self._handle, ctypes.byref(count)))
        entries = []
        for index in range(count.value):
            entry = Entry()
            self._check(_lib.luseamless_entry_at(self._handle, index, ctypes.byref(entry)))
            entries.append((entry.sample_id, entry.start, entry.duration, entry.file.decode()))
        return entries

    def meta(self):
        """Every meta-information entry, by name."""
        count = ctypes.c_size_t()
        self._check(_lib.luseamless_meta_count(self._handle, ctypes.byref(count)))
        found = {}
        for index in range(count.value):
            name, value = ctypes.c_char_p(), ctypes.c_char_p()
            self._check(_lib.luseamless_meta_at(self._handle, index, ctypes.byref(name),
                                                ctypes.byref(value)))
            found[name.value.decode()] = value.value.decode()
        return found
