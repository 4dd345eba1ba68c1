"""The stream wrapper and the Stream argument.

`_StreamWrapper` (kavrin._probe's copy of the runtime core's type) wraps
.NET streams made by Kavrin.WrpGen.Testing.Streams: probe.new_stream(data,
flags, fail_after, chunk) gives a MemoryStream (flags 0), a read-only
MemoryStream (flags 2) or a scripted stream (flag 1 not seekable, at most
`chunk` bytes per Read, IOException "scripted stream failure" after
`fail_after` bytes). Every SiApiStream entry is logged in the call log.

Python streams go the other way: probe.drive_stream(obj, script) converts
obj with the Stream argument converter and hands it to a .NET entry that
runs the script on it as a System.IO.Stream (over the raw-io callbacks
for a Python stream), answering the results joined by ";" (bytes as hex).
"""
import array
import contextlib
import gc
import io
import json
import os
import sys
import unittest

import kavrin.email
import kavrin.quillon
import kavrin._probe as probe

import support

StreamWrapper = probe.stream_type()
SampleBase, SampleProtocol = probe.object_types()["SampleBase"], probe.object_types()["SampleProtocol"]
NOT_SEEKABLE, READ_ONLY = 1, 2
CLOSED = "I/O operation on closed stream"
NOT_SEEKABLE_MSG = "the operation supported only for seekable inner streams. the inner stream is not seekable"
CANSEEK_FAILED_MSG = ("the operation supported only for seekable inner streams. "
                      "an exception was thrown during 'CanSeek' check")
SCRIPTED = "Proxy error(System.InvalidOperationException): scripted failure"


fail_next = support.fail_next
_clear_faults = support.clear_faults
_clear_call_log = support.clear_call_log


def stream_calls():
    """The SiApiStream entries called since the last clear, without the prefix."""
    return [c[len("SiApiStream."):] for c in support.call_log("SiApiStream.")]


HAS_HOOK = hasattr(sys, "unraisablehook")


@contextlib.contextmanager
def unraisable_reports():
    """The texts of the errors reported as unraisable meanwhile (before 3.8
    the report is only printed: its text is taken from stderr)."""
    reports = []
    if HAS_HOOK:
        old, sys.unraisablehook = sys.unraisablehook, lambda r: reports.append(str(r.exc_value))
    else:
        old, sys.stderr = sys.stderr, io.StringIO()
    try:
        yield reports
    finally:
        if HAS_HOOK:
            sys.unraisablehook = old
        else:
            old, sys.stderr = sys.stderr, old
            reports.extend(line.split(": ", 1)[1] for line in old.getvalue().splitlines()
                           if line.startswith("OSError: "))


class StreamCase(unittest.TestCase):
    def setUp(self):
        _clear_faults()
        gc.collect()
        self.live = probe.live_handles()
        _clear_call_log()

    def tearDown(self):
        _clear_faults()

    def assert_no_leak(self):
        gc.collect()
        self.assertEqual(probe.live_handles(), self.live)

    def assert_raises_msg(self, exc, message, fn, *args):
        with self.assertRaises(exc) as cm:
            fn(*args)
        self.assertEqual(str(cm.exception), message)
        return cm.exception


# ---- _StreamWrapper over .NET streams ---------------------------------------------------------


class TestWrapperType(StreamCase):
    def test_type(self):
        self.assertEqual(StreamWrapper.__module__ + "." + StreamWrapper.__name__,
                         "kavrin.email._wrpgen._interop._StreamWrapper")
        self.assertEqual(StreamWrapper.__basicsize__, 32)
        with self.assertRaises(TypeError):
            type("Sub", (StreamWrapper,), {})
        self.assertRaises(TypeError, StreamWrapper)  # no constructor from Python
        s = probe.new_stream(b"x")
        self.assertTrue(repr(s).startswith("<kavrin.email._wrpgen._interop._StreamWrapper object at "))
        self.assertFalse(s.closed)
        del s
        self.assert_no_leak()

    def test_cast_methods(self):
        self.assertIsNotNone(StreamWrapper._type_of())
        s = probe.new_stream(b"abc")
        self.assertTrue(StreamWrapper._is_assignable(s))
        for other in (None, 3, SampleBase(1)):
            self.assertFalse(StreamWrapper._is_assignable(other))
        del other
        cast = StreamWrapper._cast_to(s)
        self.assertEqual(cast.status, 1)
        self.assertIs(type(cast.value), StreamWrapper)
        self.assertEqual(cast.value.read(), b"abc")  # the same .NET stream
        self.assertEqual(StreamWrapper._cast_as(SampleBase(1)).status, 0)
        self.assert_raises_msg(TypeError, "_reinterpret_obj() expects a .Net Object argument, got a int object",
                               StreamWrapper._reinterpret_obj, 5)
        self.assertEqual(s._cast_from(s).status, 0)
        del s, cast
        self.assert_no_leak()


class TestReading(StreamCase):
    def test_read_sizes(self):
        data = b"ab\ncd\nef"
        cases = [((), data), ((-1,), data), ((None,), data), ((3,), b"ab\n"), ((100,), data),
                 ((0,), b"")]
        for args, expected in cases:
            with self.subTest(args=args):
                s = probe.new_stream(data)
                self.assertEqual(s.read(*args), expected)
        s = probe.new_stream(data)
        self.assertEqual(s.readall(), data)
        self.assertEqual(s.read(), b"")
        self.assert_raises_msg(TypeError, "read() takes at most 1 argument (2 given)", s.read, 1, 2)
        del s
        self.assert_no_leak()

    def test_read_zero_calls_read_once(self):
        s = probe.new_stream(b"abc")
        _clear_call_log()
        self.assertEqual(s.read(0), b"")
        self.assertEqual(stream_calls(), ["Read(0)"])

    def test_large_reads_grow_the_buffer(self):
        data = os.urandom(300000)
        self.assertEqual(probe.new_stream(data).read(), data)
        # short reads from .NET: the bulk reader goes on until a read gives 0
        self.assertEqual(probe.new_stream(data, 0, -1, 777).read(), data)
        line = b"x" * 70000 + b"\n"
        s = probe.new_stream(line + b"tail")
        self.assertEqual(s.readline(), line)
        self.assertEqual(s.tell(), len(line))

    def test_readline(self):
        data = b"ab\ncd"
        cases = [  # (size arguments, line, position after)
            ((), b"ab\n", 3), ((-1,), b"ab\n", 3), ((None,), b"ab\n", 3), ((1,), b"a", 1),
            ((2,), b"ab", 2), ((3,), b"ab\n", 3), ((10,), b"ab\n", 3), ((0,), b"", 0),
        ]
        for args, line, position in cases:
            for chunk in (0, 2):
                with self.subTest(args=args, chunk=chunk):
                    s = probe.new_stream(data, 0, -1, chunk)
                    self.assertEqual(s.readline(*args), line)
                    self.assertEqual(s.tell(), position)
        s = probe.new_stream(b"no line feed")
        self.assertEqual(s.readline(), b"no line feed")
        self.assertEqual(s.readline(), b"")
        self.assert_raises_msg(TypeError, "readline() takes at most 1 argument (2 given)", s.readline, 1, 2)
        self.assert_raises_msg(TypeError, "argument should be integer or None, not 'str'", s.readline, "1")

    def test_readlines_and_iteration(self):
        data = b"ab\ncd\nef"
        cases = [((), [b"ab\n", b"cd\n", b"ef"]), ((0,), [b"ab\n", b"cd\n", b"ef"]), ((1,), [b"ab\n"]),
                 ((3,), [b"ab\n"]), ((4,), [b"ab\n", b"cd\n"]), ((None,), [b"ab\n", b"cd\n", b"ef"])]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(probe.new_stream(data).readlines(*args), expected)
        s = probe.new_stream(data)
        self.assertIs(iter(s), s)
        self.assertEqual(list(s), [b"ab\n", b"cd\n", b"ef"])
        self.assertEqual(list(s), [])
        self.assertEqual(list(probe.new_stream(b"")), [])

    def test_readinto(self):
        s = probe.new_stream(b"abcdef")
        buf = bytearray(4)
        self.assertEqual(s.readinto(buf), 4)
        self.assertEqual(buf, b"abcd")
        self.assertEqual(s.readinto(memoryview(buf)[1:]), 2)
        self.assertEqual(buf, b"aefd")
        self.assertEqual(s.readinto(bytearray(3)), 0)
        target = array.array("i", [0, 0])
        s.seek(0)
        self.assertEqual(s.readinto(target), 6)  # counts bytes, stops at the end
        # a short piece from .NET ends the read, as for a raw file
        self.assertEqual(probe.new_stream(b"abcdef", 0, -1, 2).readinto(bytearray(5)), 2)

        self.assert_raises_msg(TypeError, "readinto argument must be read-write bytes-like object, not 'bytes'",
                               s.readinto, b"abc")
        self.assert_raises_msg(TypeError, "readinto argument must be read-write bytes-like object, not 'None'",
                               s.readinto, None)
        self.assert_raises_msg(TypeError, "readinto argument must be read-write contiguous buffer, not 'memoryview'",
                               s.readinto, memoryview(bytearray(8))[::2])

    def test_seek_tell_and_queries(self):
        s = probe.new_stream(b"0123456789")
        self.assertEqual(s.seek(4), 4)
        self.assertEqual(s.seek(2, 1), 6)
        self.assertEqual(s.seek(-1, 2), 9)  # passed on to .NET
        self.assertEqual(s.tell(), 9)
        self.assertEqual(s.read(), b"9")
        self.assert_raises_msg(ValueError, "negative seek value -1", s.seek, -1)
        self.assert_raises_msg(ValueError, "invalid whence (3, should be 0, 1 or 2)", s.seek, 0, 3)
        self.assert_raises_msg(ValueError, "invalid whence (-1, should be 0, 1 or 2)", s.seek, 0, -1)
        self.assertEqual((s.readable(), s.writable(), s.seekable(), s.isatty()), (True, True, True, False))
        self.assert_raises_msg(ValueError, "fileno method is not supported", s.fileno)
        self.assertEqual(s.tell(), 10)


class TestWriting(StreamCase):
    def test_write(self):
        s = probe.new_stream(b"")
        for obj, n in [(b"ab", 2), (bytearray(b"cd"), 2), (memoryview(b"efg")[1:], 2), (b"", 0),
                       (array.array("b", [104, 105]), 2)]:
            self.assertEqual(s.write(obj), n)
        self.assertEqual(probe.stream_contents(s), b"abcdfghi")
        self.assertEqual(s.tell(), 8)

        _clear_call_log()
        s.write(b"")
        self.assertEqual(stream_calls(), ["Write(0)"])

        self.assert_raises_msg(TypeError, "write argument must be bytes-like object, not 'str'", s.write, "x")
        self.assert_raises_msg(TypeError, "write argument must be bytes-like object, not 'None'", s.write, None)
        self.assert_raises_msg(TypeError, "write argument must be contiguous buffer, not 'memoryview'", s.write,
                               memoryview(b"abcd")[::2])
        self.assertEqual(probe.stream_contents(s), b"abcdfghi")

    def test_writelines_stops_at_first_failure(self):
        s = probe.new_stream(b"")
        self.assertIsNone(s.writelines([b"a", bytearray(b"b"), memoryview(b"c")]))
        self.assertEqual(probe.stream_contents(s), b"abc")
        self.assert_raises_msg(TypeError, "write argument must be bytes-like object, not 'str'",
                               s.writelines, iter([b"d", "e", b"f"]))
        self.assertEqual(probe.stream_contents(s), b"abcd")
        self.assertRaises(TypeError, s.writelines, 5)

    def test_truncate(self):
        s = probe.new_stream(b"0123456789")
        s.seek(4)
        self.assertEqual(s.truncate(), 4)  # at the current position
        self.assertEqual(probe.stream_contents(s), b"0123")
        self.assertEqual(s.truncate(None), 4)
        self.assertEqual(s.truncate(2), 2)
        self.assertEqual(probe.stream_contents(s), b"01")
        self.assertIn("SetLength(1,0)", stream_calls())
        self.assertIn("SetLength(0,2)", stream_calls())
        self.assert_raises_msg(TypeError, "truncate() takes at most 1 argument (2 given)", s.truncate, 1, 2)
        self.assert_raises_msg(TypeError, "argument should be integer or None, not 'str'", s.truncate, "1")
        self.assertIsNone(s.flush())


class TestClosing(StreamCase):
    METHODS = [("flush", ()), ("readable", ()), ("seekable", ()), ("writable", ()), ("tell", ()),
               ("seek", (0,)), ("truncate", ()), ("write", (b"x",)), ("writelines", ([b"x"],)),
               ("readline", ()), ("readlines", ()), ("readinto", (bytearray(1),)), ("read", ()),
               ("readall", ()), ("isatty", ())]

    def test_closed_behaviour(self):
        s = probe.new_stream(b"abc")
        self.assertIsNone(s.close())
        self.assertTrue(s.closed)
        self.assertTrue(probe.stream_is_closed(s))
        self.assertIsNone(s.close())  # twice is allowed, .NET is not asked again
        self.assertEqual(stream_calls(), ["Close"])
        _clear_call_log()
        for name, args in self.METHODS:
            with self.subTest(name):
                self.assert_raises_msg(ValueError, CLOSED, getattr(s, name), *args)
        self.assert_raises_msg(ValueError, CLOSED, iter, s)
        self.assert_raises_msg(ValueError, CLOSED, next, s)
        # the arguments are checked first
        self.assert_raises_msg(ValueError, "negative seek value -1", s.seek, -1)
        self.assert_raises_msg(TypeError, "truncate() takes at most 1 argument (2 given)", s.truncate, 1, 2)
        self.assert_raises_msg(ValueError, "fileno method is not supported", s.fileno)
        self.assertEqual(stream_calls(), [])
        del s
        self.assert_no_leak()

    def test_with_disposes(self):
        s = probe.new_stream(b"abc")
        with s as inner:
            self.assertIs(inner, s)
            self.assertEqual(inner.read(1), b"a")
        self.assertTrue(s.closed)
        self.assertTrue(probe.stream_is_closed(s))
        with self.assertRaises(KeyError):  # the body's exception is not suppressed
            with probe.new_stream(b"") as t:
                raise KeyError("body")
        self.assertTrue(t.closed)
        del s, inner, t
        self.assert_no_leak()

    def test_failing_close_and_dispose_still_close(self):
        s = probe.new_stream(b"abc")
        fail_next("SiApiStream.Close")
        self.assert_raises_msg(RuntimeError, SCRIPTED, s.close)
        self.assertTrue(s.closed)
        t = probe.new_stream(b"abc")
        fail_next("ObjectHost.Dispose")
        with self.assertRaises(RuntimeError) as cm:
            with t:
                pass
        self.assertEqual(str(cm.exception), SCRIPTED)
        self.assertTrue(t.closed)
        del s, t, cm
        self.assert_no_leak()


class TestRefusingStreams(StreamCase):
    def test_not_seekable(self):
        s = probe.new_stream(b"ab\ncd", NOT_SEEKABLE)
        self.assertFalse(s.seekable())
        for fn in (s.readline, s.readlines, lambda: iter(s)):
            with self.subTest(fn=fn):
                self.assert_raises_msg(TypeError, NOT_SEEKABLE_MSG, fn)
        self.assertEqual(s.read(2), b"ab")  # plain reads need no seeking
        for fn, args in ((s.seek, (0,)), (s.tell, ()), (s.truncate, (1,))):
            with self.assertRaises(RuntimeError) as cm:
                fn(*args)
            self.assertTrue(str(cm.exception).startswith("Proxy error(System.NotSupportedException): "))
        self.assertEqual(s.read(), b"\ncd")

    def test_canseek_failure_is_chained(self):
        s = probe.new_stream(b"ab\ncd")
        fail_next("SiApiStream.CanSeek")
        e = self.assert_raises_msg(TypeError, CANSEEK_FAILED_MSG, s.readline)
        self.assertEqual(str(e.__cause__), SCRIPTED)
        self.assertEqual(s.readline(), b"ab\n")

    def test_read_only(self):
        s = probe.new_stream(b"abc", READ_ONLY)
        self.assertEqual((s.readable(), s.writable(), s.seekable()), (True, False, True))
        for fn, args in ((s.write, (b"x",)), (s.truncate, (1,)), (s.writelines, ([b"x"],))):
            with self.assertRaises(RuntimeError) as cm:
                fn(*args)
            self.assertTrue(str(cm.exception).startswith("Proxy error(System.NotSupportedException): "))
        self.assertEqual(s.read(), b"abc")

    def test_failing_stream(self):
        s = probe.new_stream(b"0123456789", 0, 4)
        self.assert_raises_msg(RuntimeError, "Proxy error(System.IO.IOException): scripted stream failure", s.read)
        s = probe.new_stream(b"0123456789", 0, 4)
        self.assertEqual(s.read(3), b"012")
        self.assertRaises(RuntimeError, list, s)
        w = probe.new_stream(b"", 0, 4)
        self.assertEqual(w.write(b"0123"), 4)
        self.assertRaises(RuntimeError, w.write, b"4")
        del s, w
        self.assert_no_leak()


# ---- the Stream argument -------------------------------------------------------------------------


class RawReader(io.RawIOBase):
    """A raw, non-seekable stream over bytes."""

    def __init__(self, data):
        self.data = bytearray(data)

    def readable(self):
        return True

    def readinto(self, b):
        b = memoryview(b)
        n = min(len(b), len(self.data))
        b[:n] = self.data[:n]
        del self.data[:n]
        return n


class ShortWriter(io.RawIOBase):
    """A raw stream whose write takes at most `limit` bytes per call (None: answers `answer`)."""

    def __init__(self, limit, answer=None):
        self.limit, self.answer, self.data, self.calls = limit, answer, bytearray(), []

    def writable(self):
        return True

    def write(self, b):
        b = memoryview(b)
        self.calls.append(len(b))
        if self.limit is None:
            return self.answer
        chunk = bytes(b[:self.limit])
        self.data += chunk
        return len(chunk)


class TestStreamArgument(StreamCase):
    def test_conversion(self):
        s = probe.new_stream(b"abc")
        cases = [io.BytesIO(), io.BufferedReader(io.BytesIO()), RawReader(b""), kavrin.quillon.BytesAsStream(),
                 open(os.devnull, "rb")]
        for obj in cases:
            with self.subTest(type(obj).__name__):
                self.assertEqual(probe.stream_arg(obj), (2, True))
        cases[-1].close()
        self.assertEqual(probe.stream_arg(None), (0, None))
        self.assertEqual(probe.stream_arg(s), (0, probe.handle_of(s)))
        # another wrapper of a .NET stream is passed by its handle when .NET agrees
        h = probe.new_stream_handle(b"")
        other = probe.wrap(h, SampleProtocol)
        self.assertEqual(probe.stream_arg(other), (0, h))
        del s, other
        self.assert_no_leak()

    def test_refusals(self):
        cases = [(io.StringIO(), "_io.StringIO"), (5, "int"), (b"abc", "bytes"),
                 (io.TextIOWrapper(io.BytesIO()), "_io.TextIOWrapper"), (SampleBase(1), "kavrin._probe.SampleBase")]
        for obj, name in cases:
            with self.subTest(name):
                self.assert_raises_msg(TypeError, "can't build Stream from '%s'" % name, probe.stream_arg, obj)
                self.assertRaises(TypeError, probe.drive_stream, obj, "canread")
        del cases, obj
        self.assert_no_leak()

    def test_types_follow_the_loaded_modules(self):
        # the io types are kept while io is the module they came from; the
        # sibling's type is asked for only for objects of neither io type
        stream = (2, True)
        for name, obj, blocked, after in (("io", io.BytesIO(), ImportError, stream),
                                          ("kavrin.quillon", io.BytesIO(), stream, stream),
                                          ("kavrin.quillon", object(), ImportError, TypeError)):
            with self.subTest(name, type=type(obj).__name__):
                saved = sys.modules[name]
                sys.modules[name] = None
                try:
                    for expected in (blocked, after):
                        if expected is stream:
                            self.assertEqual(probe.stream_arg(obj), stream)
                        else:
                            self.assertRaises(expected, probe.stream_arg, obj)
                        sys.modules[name] = saved
                finally:
                    sys.modules[name] = saved

    def test_failing_instance_test(self):
        class Odd(object):
            @property
            def __class__(self):
                raise ZeroDivisionError("no class")

        self.assertRaises(ZeroDivisionError, probe.stream_arg, Odd())


class TestPythonStreamsInNet(StreamCase):
    def test_bytesio_read(self):
        for make in (io.BytesIO, kavrin.quillon.BytesAsStream):
            with self.subTest(make.__name__):
                b = make(b"hello world")
                got = probe.drive_stream(b, "canread;canwrite;canseek;length;read:5;position;readbyte;"
                                            "readall:4;readbyte;seek:-5:2;copyto")
                self.assertEqual(got.split(";"), ["True", "True", "True", "11", b"hello".hex(), "5", str(ord(" ")),
                                                  b"world".hex(), "-1", "6", b"world".hex()])

    def test_bytesio_write(self):
        b = io.BytesIO(b"0123456789")
        got = probe.drive_stream(b, "seek:2:0;write:%s;writebyte:65;flush;position;setpos:0;position"
                                    % b"xyz".hex())
        self.assertEqual(got, "2;ok;ok;ok;6;ok;0")
        self.assertEqual(b.getvalue(), b"01xyzA6789")

    def test_length_keeps_position(self):
        b = io.BytesIO(bytes(100))
        b.seek(10)
        self.assertEqual(probe.drive_stream(b, "length;position"), "100;10")
        self.assertEqual(b.tell(), 10)

    def test_not_seekable_and_closed(self):
        r = RawReader(b"abcdef")
        self.assertEqual(probe.drive_stream(r, "canread;canwrite;canseek;copyto"),
                         "True;False;False;" + b"abcdef".hex())
        with self.assertRaises(RuntimeError) as cm:
            probe.drive_stream(r, "length")
        self.assertTrue(str(cm.exception).startswith("Proxy error(System.NotSupportedException)"))
        b = io.BytesIO(b"x")
        b.close()
        self.assertEqual(probe.drive_stream(b, "canread;canwrite;canseek"), "False;False;False")
        with self.assertRaises(RuntimeError) as cm:
            probe.drive_stream(b, "length")
        self.assertTrue(str(cm.exception).startswith("Proxy error(System.ObjectDisposedException)"))

    def test_bad_answers(self):
        class ClosedIsInt(io.BytesIO):
            closed = 0

        class ReadableIsInt(io.BytesIO):
            def readable(self):
                return 1

        with self.assertRaises(TypeError) as cm:
            probe.drive_stream(ClosedIsInt(), "canread")
        self.assertEqual(str(cm.exception), "An error occurred while checking if the stream is closed")
        self.assertEqual(str(cm.exception.__cause__), "can't build bool from 'int'")
        self.assert_raises_msg(TypeError, "can't build bool from 'int'", probe.drive_stream, ReadableIsInt(),
                               "canread")

        class SeekFails(io.BytesIO):
            def seek(self, *args):
                raise OSError("seek broke")

        with self.assertRaises(TypeError) as cm:
            probe.drive_stream(SeekFails(b"abc"), "length")
        self.assertEqual(str(cm.exception), "While calculating the length of the stream, an error occurred.")
        self.assertEqual(str(cm.exception.__cause__), "seek broke")

    def test_failing_python_stream_is_the_members_error(self):
        class Broken(io.BytesIO):
            def readinto(self, b):
                raise OSError("disk gone")

        for script in ("read:4", "readbyte", "copyto"):
            with self.subTest(script):
                self.assert_raises_msg(OSError, "disk gone", probe.drive_stream, Broken(b"abc"), script)

    def test_readinto_none_and_bad_counts(self):
        class Answers(io.RawIOBase):
            def __init__(self, answer):
                self.answer = answer

            def readable(self):
                return True

            def readinto(self, b):
                return self.answer

        for script in ("read:4", "readbyte"):
            with self.subTest(script):
                self.assert_raises_msg(OSError, "no bytes are available for reading", probe.drive_stream,
                                       Answers(None), script)
        self.assert_raises_msg(OSError, "the stream's readinto returned 9 for 4 bytes", probe.drive_stream,
                               Answers(9), "read:4")
        self.assertRaises(TypeError, probe.drive_stream, Answers(True), "read:4")

    def test_short_writes_are_completed(self):
        w = ShortWriter(3)
        data = bytes(range(10))
        self.assertEqual(probe.drive_stream(w, "write:%s;writebyte:7" % data.hex()), "ok;ok")
        self.assertEqual(bytes(w.data), data + b"\x07")
        self.assertEqual(w.calls, [10, 7, 4, 1, 1])

    def test_write_that_takes_nothing_is_an_error(self):
        for answer, message in ((None, "the stream's write accepted none of 4 bytes (it returned None)"),
                                (0, "the stream's write accepted none of 4 bytes"),
                                (5, "the stream's write returned 5 for 4 bytes")):
            with self.subTest(answer=answer):
                w = ShortWriter(None, answer)
                self.assert_raises_msg(OSError, message, probe.drive_stream, w, "write:00010203")
                self.assertEqual(w.calls, [4])

    def test_lent_memory_is_not_kept(self):
        class Keeper(io.RawIOBase):
            def writable(self):
                return True

            def write(self, b):
                self.view = b
                if keep_buffer:
                    self.kept = memoryview(b)
                return 3

        keep_buffer = False
        k = Keeper()
        self.assertEqual(probe.drive_stream(k, "write:616263"), "ok")
        self.assertRaises(ValueError, bytes, k.view)  # the loan ended with the call: released
        keep_buffer = True
        with self.assertRaises(BufferError):
            probe.drive_stream(Keeper(), "write:616263")

    # Streams that keep the buffers they are lent and write through them
    # after the calls, while .NET goes on allocating and collecting: what
    # they keep is memory of Python's, so .NET's heap is never touched.
    KEEPERS = r"""
import gc, io, sys
sys.path.insert(0, %r)
import kavrin.email, kavrin._probe as probe, support

class Keeper(io.RawIOBase):
    kept = []

    def readable(self):
        return True

    def writable(self):
        return True

    def readinto(self, b):
        view = memoryview(b)
        Keeper.kept.append(view)
        view[:1] = b"r"
        return 1

    def write(self, b):
        view = memoryview(b)
        Keeper.kept.append(view)
        return len(view)

refused = 0
for i in range(20):
    for script in ("read:100000", "readbyte", "write:" + "61" * 1000):
        try:
            probe.drive_stream(Keeper(), script)
        except BufferError:
            refused += 1
    for view in Keeper.kept:
        if not view.readonly:
            view[:] = b"\xff" * len(view)
    junk = [kavrin.email.MailMessage() for _ in range(200)]
    support.collect_dotnet_garbage()
print(refused, sorted(set(bytes(v[:1]) for v in Keeper.kept)))
"""

    def test_kept_buffers_never_reach_dotnet_memory(self):
        result = support.run_python(self.KEEPERS % os.path.dirname(os.path.abspath(__file__)))
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.strip(), "60 [b'a', b'\\xff']")

    def test_lent_buffers_are_memoryviews(self):
        # an ordinary raw stream, which measures and slices the buffer it is
        # given as it may under io.BufferedReader, works when .NET drives it
        class Plain(io.RawIOBase):
            def __init__(self, data=b""):
                self.data, self.written, self.seen = data, bytearray(), set()

            def readable(self):
                return True

            def writable(self):
                return True

            def readinto(self, b):
                self.seen.add((type(b.obj), b.readonly) if isinstance(b, memoryview) else type(b))
                n = min(len(b), len(self.data))
                b[:n] = self.data[:n]
                self.data = self.data[n:]
                return n

            def write(self, b):
                self.seen.add((type(b.obj), b.readonly) if isinstance(b, memoryview) else type(b))
                self.written += b[:2]
                return min(len(b), 2)

        view_type = kavrin.email._wrpgen._interop._ShlBufferView
        data = bytes(range(100))
        self.assertEqual(io.BufferedReader(Plain(data)).read(), data)
        r = Plain(data)
        self.assertEqual(probe.drive_stream(r, "readall:64;readbyte"), data.hex() + ";-1")
        self.assertEqual(r.seen, {(view_type, False)})
        w = Plain()
        self.assertEqual(probe.drive_stream(w, "write:%s;writebyte:7" % data.hex()), "ok;ok")
        self.assertEqual(bytes(w.written), data + b"\x07")
        self.assertEqual(w.seen, {(view_type, True)})

    def test_close(self):
        b = io.BytesIO(b"x")
        self.assertEqual(probe.drive_stream(b, "close"), "ok")
        self.assertTrue(b.closed)

        class CloseFails(io.BytesIO):
            def close(self):
                raise OSError("close broke")

        with unraisable_reports() as reports:
            # nothing was read (an empty stream), then the failed close is only reported
            self.assertEqual(probe.drive_stream(CloseFails(), "read:1;close"), ";ok")
        self.assertEqual(reports, ["close broke"])

    def test_stream_wrapper_reaches_net_as_itself(self):
        s = probe.new_stream(b"abcdef")
        self.assertEqual(probe.drive_stream(s, "read:2;write:%s" % b"XY".hex()), b"ab".hex() + ";ok")
        self.assertEqual(s.tell(), 4)
        self.assertEqual(probe.stream_contents(s), b"abXYef")
        self.assertEqual(probe.drive_stream(None, "read:1"), "null")
        del s
        self.assert_no_leak()


class TestUnusableProtocol(unittest.TestCase):
    def test_missing_entry(self):
        code = r"""
import io, json, kavrin.email, kavrin._probe as probe
out = {"state": probe.stream_state()}
T = probe.stream_type()
def err(fn, *args):
    try:
        fn(*args)
    except Exception as e:
        return [type(e).__name__, str(e)]
out["new"] = err(T.__new__, T)
out["type_of"] = err(T._type_of)
h = probe.new_stream_handle(b"")
out["wrapper_arg"] = err(probe.stream_arg, probe.wrap(h, probe.object_types()["SampleProtocol"]))
out["bytesio_arg"] = probe.stream_arg(io.BytesIO())
print(json.dumps(out))
"""
        env = support.clean_env(KAVRIN_STANDIN_REFUSE="Kavrin.WrpGen.Interop.SiApiStream::Seek=-2146233069")
        result = support.run_python(code, env=env)
        self.assertEqual(result.returncode, 0, result)
        out = json.loads(result.stdout)
        message = ("While initializing the host for the 'Kavrin.WrpGen.Interop.SiApiStream "
                   "(Assembly=WrpInterop.Kavrin.Email)' type, an error occurred - Method 'Seek' not found "
                   "(error=-2146233069)")
        self.assertEqual(out["state"], [True, message])
        for key in ("new", "type_of", "wrapper_arg"):
            self.assertEqual(out[key], ["TypeError", message], key)
        self.assertEqual(out["bytesio_arg"], [2, True])


if __name__ == "__main__":
    unittest.main()
