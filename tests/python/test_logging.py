"""The module kavrin.email.tools.logging: levels, loggers and the logger
registry, the logging exception, log entries, the appenders with their
interface and collection, and the formatters with their interface, the
date-time attempt of format that Formatter's host serves and the static
default formatter, through the generated bindings and the stand-in interop
classes."""
import datetime
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     call_log, clear_call_log, expand, fail_next, own_members, run_cases, script, write_new)

L = email.tools.logging
I = email._wrpgen._interop
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Tools.WrpNs_Logging."
LEVEL = "WrpCs_LogLevel_3037ADC2"
LOGGER = "WrpCs_Logger_BE572302"
MANAGER = "WrpCs_LoggerMa_5D446DCF"
EXCEPTION = "WrpCs_LoggingE_861680E8"
ENTRY = "WrpCs_LogEntry_42470C9A"
APPENDER = "WrpCs_Appender_7B89BA98"
COLLECTION = "WrpCs_Appender_E581C5F9"
CONSOLE = "WrpCs_ConsoleA_246E32B3"
DEBUG = "WrpCs_DebugApp_728F15DB"
FILE = "WrpCs_FileAppe_DD2FF27D"
IAPPENDER = "WrpCs_IAppende_5A85320B"
NULL = "WrpCs_NullAppe_98BD189A"
FORMATTER = "WrpCs_Formatte_F2F84A20"
IFORMATTER = "WrpCs_IFormatt_7BF87104"
DEBUG_FMT = "WrpCs_DebugFor_A3016A3B"
SIMPLE = "WrpCs_SimpleFo_AC83B46B"
STANDARD = "WrpCs_Standard_99D5AC5E"
DT = datetime.datetime(2020, 1, 1)
DT_LOG = "DateTime(637134336000000000,Unspecified)"

APPENDER_SET = {L.IAppender, I._IDisposableWrapper}
FORMATTER_SET = {L.IFormatter}
TYPES = [
    # name, base, interface set (both markers), own members after the dunder methods, with "*" for the cast methods
    ("Appender", None, APPENDER_SET, ["append_header", "append", "close", "initialize", "*", "formatter"]),
    ("AppenderCollection", None, {I._IterableWrapper, I._IListWrapper, I._IColWrapper},
     ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear", "contains",
      "add", "add_range", "*", "length"]),
    ("ConsoleAppender", "Appender", APPENDER_SET, ["append", "*"]),
    ("DebugAppender", "Appender", APPENDER_SET, ["append", "*"]),
    ("DebugFormatter", "Formatter", FORMATTER_SET, ["format", "*"]),
    ("FileAppender", "Appender", APPENDER_SET, ["append", "append_header", "close", "*", "file_name", "use_date",
                                               "encoding"]),
    ("Formatter", None, FORMATTER_SET, ["format", "get_type", "set_default_formatter", "_type_of", "_cast_to",
                                       "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable", "header",
                                       "footer", "log_header", "default_formatter"]),
    ("IAppender", None, None, ["append", "append_header", "*", "formatter"]),
    ("IFormatter", None, None, ["format", "*", "log_header", "header", "footer"]),
    ("LogEntry", None, None, ["clone", "add_error_message", "*", "message", "binary_data_message", "message_encoding",
                              "category", "event_id", "severity", "title", "time_stamp", "machine_name",
                              "app_domain_name", "thread_name", "error_messages", "sequence_id"]),
    ("LogLevel", None, None, ["compare_to", "*", "TRACE", "DEBUG", "INFORMATION", "WARNING", "ERROR", "FATAL"]),
    ("Logger", None, {I._IDisposableWrapper}, ["write_line", "write", "write_if", "is_enabled", "write_format", "*",
                                               "severity", "name", "appenders", "debug"]),
    ("LoggerManager", None, None, ["create_logger", "get_logger", "add_logger", "remove_logger", "contains_logger",
                                   "*"]),
    ("LoggingException", None, None, ["*"]),
    ("NullAppender", "Appender", APPENDER_SET, ["append", "*"]),
    ("SimpleFormatter", "Formatter", FORMATTER_SET, ["format", "*"]),
    ("StandardFormatter", "Formatter", FORMATTER_SET, ["format", "*", "header", "footer"]),
]


def logged(prefix=""):
    return [line for line in call_log() if line.startswith(prefix)]


def new_level(name="Trace"):
    script(LEVEL + ".getsa_" + name, "new")
    return getattr(L.LogLevel, name.upper())


class ModuleTests(BindingTestCase):
    def test_types_in_their_order_with_markers(self):
        self.assertEqual([n for n in vars(L) if not n.startswith("__")], [t[0] for t in TYPES])
        for name, base, interfaces, members in TYPES:
            with self.subTest(name):
                cls = getattr(L, name)
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__bases__),
                                 ("kavrin.email.tools.logging", (getattr(L, base) if base else object,)))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                if interfaces is None:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                else:
                    self.assertEqual((own["_additional_interfaces"], own["_implicit_interfaces"]),
                                     (interfaces, interfaces))
                self.assertEqual(own_members(cls), expand(members, CAST_METHODS))
                self.assertEqual("__enter__" in own, I._IDisposableWrapper in (interfaces or ()))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name not in ("IAppender", "IFormatter", "LoggerManager"):
                    obj = write_new("Kavrin.Email.Tools.Logging." + name)
                    self.assertIs(type(obj), cls)
                    del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for name in ("Appender", "Formatter", "IAppender", "IFormatter", "LogLevel", "Logger", "LoggerManager"):
            with self.subTest(name):
                with self.assertRaises(TypeError) as cm:
                    getattr(L, name)()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class LevelAndLoggerTests(BindingTestCase):
    def test_level_attributes(self):
        names = ["Trace", "Debug", "Information", "Warning", "Error", "Fatal"]
        for name in names:
            first, second = getattr(L.LogLevel, name.upper()), getattr(L.LogLevel, name.upper())
            self.assertIs(type(first), L.LogLevel)
            self.assertIsNot(first, second)      # a new wrapper per read
            self.assertEqual(first, second)      # of one .NET object
        self.assertEqual(call_log(), ["%s.getsa_%s()" % (LEVEL, n) for n in names for _ in (1, 2)])
        level = L.LogLevel.TRACE
        self.assertIs(type(level.INFORMATION), L.LogLevel)  # read through an instance too
        with self.assertRaises(TypeError):
            L.LogLevel.TRACE = level
        clear_call_log()
        script(LEVEL + ".call_000_CompareTo", "-1")
        self.assertEqual(level.compare_to(level), -1)
        for value in (None, 5, "x", [1]):
            level.compare_to(obj=value)
        self.assertEqual(call_log(), [LEVEL + ".call_000_CompareTo(%s)" % a for a in (
            "#Kavrin.Email.Tools.Logging.LogLevel", "null", "<python kind 6>", "<python kind 3>", "<python kind 15>")])
        del first, second, level
        self.assertHandlesBack()

    def test_logger_write_dispatch(self):
        logger = write_new("Kavrin.Email.Tools.Logging.Logger")
        level = new_level()
        clear_call_log()
        cases = [
            (logger.write_line, (), {}, "call_000_WriteLine()"),
            (logger.write_line, ("m",), {}, "call_001_WriteLine('m')"),
            (logger.write_line, (None,), {}, "call_001_WriteLine(null)"),
            (logger.write_line, (5,), {}, "call_002_WriteLine(<python kind 6>)"),
            (logger.write_line, ([1],), {}, "call_002_WriteLine(<python kind 15>)"),
            (logger.write, ("m",), {}, "call_000_Write('m')"),
            (logger.write, (), {"message": 2.5}, "call_001_Write(<python kind 7>)"),
            (logger.write_if, (True, "m"), {}, "call_000_WriteIf(true,'m')"),
            (logger.write_if, (True, 5), {}, "call_001_WriteIf(true,<python kind 6>)"),
            (logger.write_if, (level, "m"), {}, "call_002_WriteIf(#Kavrin.Email.Tools.Logging.LogLevel,'m')"),
            (logger.write_if, (), {"condition": level, "message": "m"},
             "call_002_WriteIf(#Kavrin.Email.Tools.Logging.LogLevel,'m')"),
            (logger.write_if, (None, "m"), {}, "call_002_WriteIf(null,'m')"),
            (logger.write_format, ("{0}", [1, "a"]), {}, "call_000_WriteFormat('{0}',<python kind 2>)"),
            (logger.write_format, ("{0}", ("a",)), {}, "call_000_WriteFormat('{0}',<python kind 3>)"),
            (logger.write_format, (None, None), {}, "call_000_WriteFormat(null,null)"),
        ]
        for method, args, kwargs, entry in cases:
            with self.subTest(case=repr((method.__name__, args, kwargs))):
                clear_call_log()
                self.assertIsNone(method(*args, **kwargs))
                self.assertEqual(call_log(), [LOGGER + "." + entry])
        clear_call_log()
        failures = [
            (logger.write_if, (level, 5), 3),    # no attempt takes a level with an object message
            (logger.write_if, (1, "m"), 3),      # 1 is neither a bool nor a level
            (logger.write_line, ("a", "b"), 3),
            (logger.write, (), 2),
        ]
        for method, args, count in failures:
            with self.subTest(case=repr((method.__name__, args))):
                with self.assertRaises(TypeError) as cm:
                    method(*args)
                self.assertEqual(len(cm.exception.args[0]), count)
        for value, name in ((5, "int"), ("ab", "str")):
            with self.assertRaises(TypeError) as cm:
                logger.write_format("{0}", value)
            self.assertEqual(str(cm.exception), "can't build Array value from '%s'" % name)
        self.assertEqual(call_log(), [])
        fail_next(LOGGER + ".call_001_WriteLine")
        with self.assertRaises(RuntimeError):
            logger.write_line("m")               # the first attempt that parses is final
        self.assertEqual(call_log(), [LOGGER + ".call_001_WriteLine('m')"])
        del logger, level, cases, failures, method
        self.assertHandlesBack()

    def test_logger_members(self):
        logger = write_new("Kavrin.Email.Tools.Logging.Logger")
        level = new_level("Error")
        clear_call_log()
        self.assertIs(logger.is_enabled(level), False)
        script(LOGGER + ".call_000_IsEnabled", "true")
        self.assertIs(logger.is_enabled(level=None), True)
        with self.assertRaises(TypeError) as cm:
            logger.is_enabled(1)
        self.assertEqual(str(cm.exception), "can't build LogLevel value from 'int'")
        self.assertIsNone(logger.severity)
        logger.severity = level
        self.assertIs(type(logger.severity), L.LogLevel)
        logger.severity = None
        self.assertIsNone(logger.name)
        script(LOGGER + ".get_Name", "mail")
        self.assertEqual(logger.name, "mail")
        with self.assertRaises(AttributeError):
            logger.name = "x"
        collection = L.AppenderCollection()
        logger.appenders = collection
        self.assertIs(type(logger.appenders), L.AppenderCollection)
        with self.assertRaises(TypeError) as cm:
            logger.appenders = [L.NullAppender()]
        self.assertEqual(str(cm.exception), "can't build AppenderCollection value from 'list'")
        self.assertEqual([line.split("(")[0] for line in logged(LOGGER)], [LOGGER + "." + e for e in (
            "call_000_IsEnabled", "call_000_IsEnabled", "get_Severity", "set_Severity", "get_Severity", "set_Severity",
            "get_Name", "get_Name", "set_Appenders", "get_Appenders")])
        # the static attribute, and the context manager
        clear_call_log()
        script(LOGGER + ".getsa_Debug", "new")
        self.assertIs(type(L.Logger.debug), L.Logger)
        with logger as target:
            self.assertIs(target, logger)
        self.assertEqual(call_log(), [LOGGER + ".getsa_Debug()", "Kavrin.Email.Tools.Logging.Logger.Dispose()"])
        del logger, level, collection, target
        self.assertHandlesBack()

    def test_logger_manager(self):
        M = L.LoggerManager
        level = new_level()
        app = L.NullAppender()
        clear_call_log()
        cases = [
            (("n", None), {}, "call_000_CreateLogger('n',null)"),
            (("n", app), {}, "call_000_CreateLogger('n',#Kavrin.Email.Tools.Logging.NullAppender)"),
            (("n", [app, None]), {}, "call_001_CreateLogger('n',<python kind 2>)"),
            ((), {"name": "n", "appenders": None}, "call_001_CreateLogger('n',null)"),
            (("n", level, app), {}, "call_002_CreateLogger('n',#Kavrin.Email.Tools.Logging.LogLevel,"
                                    "#Kavrin.Email.Tools.Logging.NullAppender)"),
            (("n", level, (app,)), {}, "call_003_CreateLogger('n',#Kavrin.Email.Tools.Logging.LogLevel,"
                                       "<python kind 3>)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                self.assertIsNone(M.create_logger(*args, **kwargs))  # a null logger is None
                self.assertEqual(call_log(), [MANAGER + "." + entry])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            M.create_logger("n", 5)
        self.assertEqual(len(cm.exception.args[0]), 4)
        self.assertEqual(cm.exception.args[0][:2], ["can't build Appender value from 'int'",
                                                    "can't build Array value from 'int'"])
        self.assertEqual(call_log(), [])
        script(MANAGER + ".call_000_GetLogger", "new")
        logger = M.get_logger("n")
        self.assertIs(type(logger), L.Logger)
        M.add_logger("n", logger)
        M.add_logger(name="n", logger=None)
        M.remove_logger("n")
        self.assertIs(M.contains_logger("n"), False)
        with self.assertRaises(TypeError) as cm:
            M.add_logger("n", app)
        self.assertEqual(str(cm.exception), "can't build Logger value from 'kavrin.email.tools.logging.NullAppender'")
        self.assertEqual(call_log(), [MANAGER + "." + e for e in (
            "call_000_GetLogger('n')", "call_000_AddLogger('n',#Kavrin.Email.Tools.Logging.Logger)",
            "call_000_AddLogger('n',null)", "call_000_RemoveLogger('n')", "call_000_ContainsLogger('n')")] + [
            # another wrapper: .NET is asked whether it is a Logger
            LOGGER + ".btp_IsAssignable(Kavrin.Email.Tools.Logging.NullAppender)"])
        del level, app, logger, cases, args
        self.assertHandlesBack()

    def test_logging_exception(self):
        first, second = L.LoggingException(), L.LoggingException("failed")
        self.assertEqual(call_log(), [EXCEPTION + ".ctor_000_LoggingException()",
                                      EXCEPTION + ".ctor_001_LoggingException('failed')"])
        self.assertFalse(issubclass(L.LoggingException, BaseException))
        with self.assertRaises(TypeError) as cm:
            L.LoggingException(5)
        self.assertEqual(cm.exception.args[0][1], "can't build String from 'int'")
        del first, second
        self.assertHandlesBack()


class LogEntryTests(BindingTestCase):
    def test_construction(self):
        level = new_level()
        clear_call_log()
        cases = [
            ((), {}, "ctor_000_LogEntry()"),
            (("m",), {}, "ctor_001_LogEntry('m')"),
            ((None,), {}, "ctor_001_LogEntry(null)"),
            (("m", DT), {}, "ctor_002_LogEntry('m',%s)" % DT_LOG),
            (("m", level), {}, "ctor_003_LogEntry('m',#Kavrin.Email.Tools.Logging.LogLevel)"),
            (("m", None), {}, "ctor_003_LogEntry('m',null)"),    # the DateTime converter refuses None
            ((), {"message": "m", "severity": level}, "ctor_003_LogEntry('m',#Kavrin.Email.Tools.Logging.LogLevel)"),
            ((b"ab",), {}, "ctor_004_LogEntry(bytes(61-62))"),
            ((memoryview(b"ab"),), {}, "ctor_004_LogEntry(bytes(61-62))"),
            ((bytearray(b"ab"), "utf-8"), {}, "ctor_005_LogEntry(bytes(61-62),'utf-8')"),
            ((), {"binary_data_message": None}, "ctor_004_LogEntry(null)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                obj = L.LogEntry(*args, **kwargs)
                self.assertEqual(call_log(), [ENTRY + "." + entry])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            L.LogEntry(5)
        self.assertEqual(len(cm.exception.args[0]), 6)
        self.assertEqual(call_log(), [])
        del level, obj, cases, args, kwargs
        self.assertHandlesBack()

    def test_properties(self):
        level = new_level()
        entry = L.LogEntry()
        clear_call_log()
        values = [("message", "m"), ("binary_data_message", bytearray(b"\x00\xff")), ("message_encoding", "utf-8"),
                  ("category", "smtp"), ("event_id", -7), ("title", "t"), ("time_stamp", DT),
                  ("machine_name", "host"), ("app_domain_name", "d"), ("thread_name", "main")]
        for name, value in values:
            with self.subTest(name):
                setattr(entry, name, value)
                got = getattr(entry, name)
                self.assertEqual(got, value)
                self.assertIs(type(got), type(value))
        entry.severity = level
        self.assertIs(type(entry.severity), L.LogLevel)
        entry.message = None
        entry.severity = None
        self.assertEqual((entry.message, entry.severity), (None, None))
        self.assertEqual((entry.error_messages, entry.sequence_id), (None, 0))
        script(ENTRY + ".get_SequenceId", "12")
        self.assertEqual(entry.sequence_id, 12)
        clear_call_log()
        for name, value, error, message in [
                ("time_stamp", None, TypeError, "can't build DateTime from 'NoneType'"),
                ("event_id", "1", TypeError, "can't build 'Int32' from 'str'"),
                ("event_id", 2 ** 31, OverflowError, None),
                ("binary_data_message", "ab", TypeError, "can't build byte[] from 'str'"),
                ("severity", 1, TypeError, "can't build LogLevel value from 'int'"),
                ("title", 1, TypeError, "can't build String from 'int'"),
                ("error_messages", "x", AttributeError, None),
                ("sequence_id", 1, AttributeError, None)]:
            with self.subTest(name=name, value=value):
                with self.assertRaises(error) as cm:
                    setattr(entry, name, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        for name in ("message", "time_stamp"):
            with self.assertRaises(Exception):
                delattr(entry, name)
        self.assertEqual(call_log(), [])
        self.assertEqual((entry.title, entry.time_stamp), ("t", DT))
        del level, entry
        self.assertHandlesBack()

    def test_methods(self):
        entry = L.LogEntry("m")
        clear_call_log()
        self.assertIsNone(entry.clone())
        script(ENTRY + ".call_000_Clone", "new")
        copy = entry.clone()
        self.assertIs(type(copy), L.LogEntry)
        self.assertIsNot(copy, entry)
        self.assertNotEqual(copy, entry)
        entry.add_error_message("bad")
        entry.add_error_message(message=None)
        with self.assertRaises(TypeError):
            entry.add_error_message(1)
        with self.assertRaises(TypeError):
            entry.clone(1)
        self.assertEqual(logged(ENTRY), [ENTRY + ".call_000_Clone()"] * 2 + [
            ENTRY + ".call_000_AddErrorMessage('bad')", ENTRY + ".call_000_AddErrorMessage(null)"])
        del entry, copy
        self.assertHandlesBack()


class AppenderTests(BindingTestCase):
    def test_construction(self):
        fmt = L.SimpleFormatter()
        clear_call_log()
        for cls, interop in ((L.ConsoleAppender, CONSOLE), (L.DebugAppender, DEBUG), (L.NullAppender, NULL)):
            obj = cls()
            with self.assertRaises(TypeError) as cm:
                cls(None)
            self.assertIsInstance(cm.exception.args[0], str)
            self.assertEqual(logged(interop), ["%s.ctor_000_%s()" % (interop, cls.__name__)])
        cases = [
            ((), {}, "ctor_000_FileAppender()"),
            (("f.log",), {}, "ctor_001_FileAppender('f.log')"),
            ((None,), {}, "ctor_001_FileAppender(null)"),
            (("f.log",), {"use_date": True}, "ctor_002_FileAppender('f.log',true)"),
            (("f.log", fmt), {}, "ctor_003_FileAppender('f.log',#Kavrin.Email.Tools.Logging.SimpleFormatter)"),
            (("f.log", None), {}, "ctor_003_FileAppender('f.log',null)"),
            (("f.log", False, fmt), {}, "ctor_004_FileAppender('f.log',false,#Kavrin.Email.Tools.Logging.SimpleFormatter)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                obj = L.FileAppender(*args, **kwargs)
                self.assertEqual(call_log(), [FILE + "." + entry])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            L.FileAppender("f.log", 1)
        self.assertEqual(len(cm.exception.args[0]), 5)
        self.assertEqual(cm.exception.args[0][2:4], ["can't build bool from 'int'", "can't build IFormatter value from "
                                                                                    "'int'"])
        self.assertEqual(call_log(), [])
        del fmt, obj, cases, args
        self.assertHandlesBack()

    def test_append_dispatch(self):
        entry = L.LogEntry()
        f, c = L.FileAppender(), L.ConsoleAppender()
        clear_call_log()
        f.append(entry)
        f.append(None)
        f.append([entry, None])
        f.append(log_entries=(entry,))
        c.append(entry)
        c.append(entry=None)
        self.assertEqual(call_log(), [
            FILE + ".call_000_Append(#Kavrin.Email.Tools.Logging.LogEntry)", FILE + ".call_000_Append(null)",
            FILE + ".call_001_Append(<python kind 2>)", FILE + ".call_001_Append(<python kind 3>)",
            CONSOLE + ".call_000_Append(#Kavrin.Email.Tools.Logging.LogEntry)", CONSOLE + ".call_000_Append(null)"])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            f.append(entry=entry)  # the keywords of FileAppender's append are log_entry and log_entries
        self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            f.append(5)
        self.assertEqual(cm.exception.args, (["can't build LogEntry value from 'int'",
                                              "can't build Array value from 'int'"],))
        with self.assertRaises(TypeError) as cm:
            c.append(5)
        self.assertEqual(cm.exception.args, ("can't build LogEntry value from 'int'",))
        with self.assertRaises(TypeError) as cm:
            c.append(log_entry=entry)
        self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(call_log(), [])
        del entry, f, c
        self.assertHandlesBack()

    def test_members_through_the_base_and_the_interface(self):
        f = L.FileAppender()
        fmt = L.StandardFormatter()
        clear_call_log()
        f.append_header()
        f.close()
        f.initialize()                   # Appender's entry with the file appender's handle
        L.Appender.append_header(f)
        self.assertIsNone(f.formatter)
        f.formatter = fmt
        self.assertIs(type(f.formatter), L.StandardFormatter)  # by its run-time type
        f.formatter = None
        with self.assertRaises(TypeError) as cm:
            f.formatter = 42
        self.assertEqual(str(cm.exception), "can't build IFormatter value from 'int'")
        f.file_name, f.use_date, f.encoding = "f.log", True, "utf-8"
        self.assertEqual((f.file_name, f.use_date, f.encoding), ("f.log", True, "utf-8"))
        with self.assertRaises(TypeError):
            f.use_date = 1
        self.assertEqual([line.split("(")[0] for line in logged("WrpCs_")], [
            FILE + ".call_000_AppendHeader", FILE + ".call_000_Close", APPENDER + ".call_000_Initialize",
            APPENDER + ".call_000_AppendHeader", APPENDER + ".get_Formatter", APPENDER + ".set_Formatter",
            APPENDER + ".get_Formatter", APPENDER + ".set_Formatter", FILE + ".set_FileName", FILE + ".set_UseDate",
            FILE + ".set_Encoding", FILE + ".get_FileName", FILE + ".get_UseDate", FILE + ".get_Encoding"])
        # the interface view of the same object: the interface's entries
        view = L.IAppender._cast_to(f).value
        self.assertIs(type(view), L.IAppender)
        self.assertFalse(hasattr(view, "__enter__"))
        clear_call_log()
        view.append(L.LogEntry())
        view.append_header()
        view.formatter = fmt
        self.assertIs(type(view.formatter), L.StandardFormatter)
        self.assertEqual([line.split("(")[0] for line in logged("WrpCs_I")], [IAPPENDER + "." + e for e in (
            "call_000_Append", "call_000_AppendHeader", "set_Formatter", "get_Formatter")])
        with self.assertRaises(TypeError) as cm:
            L.IAppender._reinterpret_obj(f)
        self.assertEqual(str(cm.exception), "cannot convert from  'kavrin.email.tools.logging.FileAppender' to "
                                            "'kavrin.email.tools.logging.IAppender'")
        with f as target:
            self.assertIs(target, f)
        self.assertEqual(call_log()[-1], "Kavrin.Email.Tools.Logging.FileAppender.Dispose()")
        del f, fmt, view, target
        self.assertHandlesBack()


class AppenderCollectionTests(BindingTestCase):
    def test_items_come_back_by_their_runtime_type(self):
        c = L.AppenderCollection()
        f, n = L.FileAppender(), L.NullAppender()
        c.append(f)
        c.extend([n])
        self.assertEqual((len(c), c.length), (2, 2))
        self.assertEqual([type(x) for x in c], [L.FileAppender, L.NullAppender])
        self.assertIs(type(c[0]), L.FileAppender)
        self.assertIs(type(c[-1]), L.NullAppender)
        self.assertEqual([type(x) for x in c[0:2]], [L.FileAppender, L.NullAppender])
        self.assertIs(type(c[:1]), list)
        self.assertIs(type(c + [None]), list)
        with self.assertRaises(IndexError) as cm:
            c[2]
        self.assertEqual(str(cm.exception), "list index out of range")
        self.assertIn(f, c)
        self.assertTrue(c.contains(n))
        self.assertEqual(c.index(n), 1)
        with self.assertRaises(ValueError) as cm:
            c.sort(key=id)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        with self.assertRaises(AttributeError):
            c.length = 0
        c[0] = None
        self.assertIsNone(c[0])
        self.assertIs(type(c.pop()), L.NullAppender)
        c.clear()
        self.assertEqual(len(c), 0)
        for bad in ("x", 5):
            with self.assertRaises(TypeError) as cm:
                c.append(bad)
            self.assertEqual(str(cm.exception), "can't build IAppender value from '%s'" % type(bad).__name__)
        self.assertFalse(hasattr(c, "__enter__"))
        del c, f, n
        self.assertHandlesBack()

    def test_add_and_add_range(self):
        c = L.AppenderCollection()
        console = L.ConsoleAppender()
        view = L.IAppender._cast_to(console).value
        clear_call_log()
        self.assertEqual(c.add(console), 0)
        script(COLLECTION + ".call_000_Add", "3")
        self.assertEqual(c.add(value=None), 3)
        c.add(view)
        c.add_range([console, None])
        c.add_range(c)
        c.add_range(None)
        self.assertEqual(logged(COLLECTION), [COLLECTION + "." + e for e in (
            "call_000_Add(#Kavrin.Email.Tools.Logging.ConsoleAppender)", "call_000_Add(null)",
            "call_000_Add(#Kavrin.Email.Tools.Logging.ConsoleAppender)", "call_000_AddRange(<python kind 2>)",
            "call_000_AddRange(#Kavrin.Email.Tools.Logging.AppenderCollection)", "call_000_AddRange(null)")])
        clear_call_log()
        for call, message in [(lambda: c.add("x"), "can't build IAppender value from 'str'"),
                              (lambda: c.add(L.SimpleFormatter()), "can't build IAppender value from "
                                                                 "'kavrin.email.tools.logging.SimpleFormatter'"),
                              (lambda: c.add_range("ab"), "can't build IEnumerable value from 'str'"),  # no collection
                              (lambda: c.add_range(5), "can't build IEnumerable value from 'int'")]:
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertEqual(str(cm.exception), message)
        self.assertEqual(logged(COLLECTION), [])
        del c, console, view
        self.assertHandlesBack()


class FormatterTests(BindingTestCase):
    def test_format_dispatch(self):
        entry = L.LogEntry()
        simple = L.SimpleFormatter()
        objs = [(L.DebugFormatter(), DEBUG_FMT, FORMATTER), (simple, SIMPLE, SIMPLE),
                (L.StandardFormatter(), STANDARD, FORMATTER), (L.IFormatter._cast_to(simple).value, IFORMATTER,
                                                               IFORMATTER)]
        for obj, own, datetimes in objs:
            with self.subTest(type(obj).__name__):
                clear_call_log()
                for args, kwargs in (((entry,), {}), ((None,), {}), ((DT,), {}), ((), {"datatime": DT}),
                                     ((datetime.date(2020, 1, 1),), {}), ((datetime.time(1, 2),), {})):
                    self.assertIsNone(obj.format(*args, **kwargs))
                self.assertEqual(logged("WrpCs_"), [
                    own + ".call_000_Format(#Kavrin.Email.Tools.Logging.LogEntry)", own + ".call_000_Format(null)",
                    datetimes + ".call_001_Format(%s)" % DT_LOG, datetimes + ".call_001_Format(%s)" % DT_LOG,
                    datetimes + ".call_001_Format(%s)" % DT_LOG,
                    datetimes + ".call_001_Format(DateTime(37200000000,Unspecified))"])
                clear_call_log()
                with self.assertRaises(TypeError) as cm:
                    obj.format(5)
                self.assertEqual(cm.exception.args, (["can't build LogEntry value from 'int'",
                                                      "can't build DateTime from 'int'"],))
                with self.assertRaises(TypeError) as cm:
                    obj.format(datetime=DT)      # the keyword is spelled "datatime"
                self.assertEqual(len(cm.exception.args[0]), 2)
                far = datetime.datetime(1, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=5)))
                with self.assertRaises(TypeError) as cm:
                    obj.format(far)
                self.assertEqual(cm.exception.args[0][1], "value too large or too small for .Net DateTime")
                self.assertEqual(call_log(), [])
        script(SIMPLE + ".call_001_Format", "2020-01-01")
        self.assertEqual(simple.format(DT), "2020-01-01")
        # Formatter's own method on a derived object
        clear_call_log()
        L.Formatter.format(objs[0][0], DT)
        L.Formatter.format(objs[0][0], entry)
        self.assertEqual(call_log(), [FORMATTER + ".call_001_Format(%s)" % DT_LOG,
                                      FORMATTER + ".call_000_Format(#Kavrin.Email.Tools.Logging.LogEntry)"])
        del entry, simple, objs, obj
        self.assertHandlesBack()

    def test_construction_and_properties(self):
        clear_call_log()
        objs = [L.DebugFormatter(), L.SimpleFormatter(), L.SimpleFormatter(None, None),
                L.SimpleFormatter(header="h", footer="f"), L.StandardFormatter(), L.StandardFormatter("h")]
        self.assertEqual(call_log(), [DEBUG_FMT + ".ctor_000_DebugFormatter()", SIMPLE + ".ctor_000_SimpleFormatter()",
                                      SIMPLE + ".ctor_001_SimpleFormatter(null,null)",
                                      SIMPLE + ".ctor_001_SimpleFormatter('h','f')",
                                      STANDARD + ".ctor_000_StandardFormatter()",
                                      STANDARD + ".ctor_001_StandardFormatter('h')"])
        clear_call_log()
        for cls, args, count in ((L.SimpleFormatter, ("h",), 2), (L.StandardFormatter, (1,), 2)):
            with self.assertRaises(TypeError) as cm:
                cls(*args)
            self.assertEqual(len(cm.exception.args[0]), count)
        with self.assertRaises(TypeError) as cm:
            L.DebugFormatter("h")
        self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(call_log(), [])
        debug, standard = objs[0], objs[4]
        script(STANDARD + ".get_Header", "H")
        self.assertEqual((standard.header, standard.footer, standard.log_header), ("H", None, None))
        self.assertEqual((debug.header, debug.footer, debug.log_header), (None, None, None))
        view = L.IFormatter._cast_to(standard).value
        self.assertEqual((view.log_header, view.header, view.footer), (None, None, None))
        self.assertEqual([line.split("(")[0] for line in logged("WrpCs_")], [
            STANDARD + ".get_Header", STANDARD + ".get_Footer", FORMATTER + ".get_LogHeader",
            FORMATTER + ".get_Header", FORMATTER + ".get_Footer", FORMATTER + ".get_LogHeader",
            IFORMATTER + ".btp_CastTo", IFORMATTER + ".get_LogHeader", IFORMATTER + ".get_Header",
            IFORMATTER + ".get_Footer"])
        for name in ("header", "footer", "log_header"):
            with self.assertRaises(AttributeError):
                setattr(standard, name, "x")
        del objs, debug, standard, view
        self.assertHandlesBack()

    def test_default_formatter(self):
        F = L.Formatter
        standard = L.StandardFormatter()
        clear_call_log()
        self.assertIsNone(F.set_default_formatter(None))
        self.assertIsNone(F.default_formatter)
        F.set_default_formatter(standard)
        self.assertIs(type(F.default_formatter), L.StandardFormatter)   # by its run-time type
        self.assertIs(type(L.SimpleFormatter.default_formatter), L.StandardFormatter)  # through a derived class
        self.assertIs(type(standard.default_formatter), L.StandardFormatter)  # through an instance
        F.set_default_formatter(L.IFormatter._cast_to(standard).value)
        self.assertEqual(logged(FORMATTER), [FORMATTER + e for e in (
            ".setsa_DefaultFormatter(null)", ".getsa_DefaultFormatter()",
            ".setsa_DefaultFormatter(#Kavrin.Email.Tools.Logging.StandardFormatter)", ".getsa_DefaultFormatter()",
            ".getsa_DefaultFormatter()", ".getsa_DefaultFormatter()",
            ".setsa_DefaultFormatter(#Kavrin.Email.Tools.Logging.StandardFormatter)")])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            F.set_default_formatter(42)
        self.assertEqual(str(cm.exception), "can't build IFormatter value from 'int'")
        with self.assertRaises(TypeError):
            F.set_default_formatter()
        with self.assertRaises(TypeError):
            F.default_formatter = standard
        self.assertIs(type(vars(F)["default_formatter"]), email._FieldDescrType)
        self.assertEqual(call_log(), [])
        F.set_default_formatter(None)
        del standard
        self.assertHandlesBack()


REFUSED_CASES = r"""
import kavrin.email as email
L = email.tools.logging
report([("debug formatter", lambda: L.DebugFormatter()),
        ("default", lambda: L.Formatter.default_formatter),
        ("set default", lambda: L.Formatter.set_default_formatter(None)),
        ("file appender", lambda: L.FileAppender()),
        ("appender view", lambda: L.IAppender._cast_to(None)),
        ("manager", lambda: L.LoggerManager.get_logger(5)),   # the state is checked before the parse
        ("level", lambda: L.LogLevel.TRACE),
        ("entry", lambda: L.LogEntry()),
        ("collection", lambda: L.AppenderCollection())])
"""


class MissingEntryTests(unittest.TestCase):
    def test_unusable_hosts(self):
        refused = [(FORMATTER, "get_Header"), (APPENDER, "call_000_Close"), (MANAGER, "btp_TypeOf"),
                   (IAPPENDER, "set_Formatter")]
        cases, _ = run_cases(REFUSED_CASES, ";".join("%s%s::%s=%d" % (NS, cls, entry, REFUSED_STATUS)
                                                     for cls, entry in refused))
        fmt, app, mgr, iapp = (MISSING % (NS + cls, entry, REFUSED_STATUS) for cls, entry in refused)
        self.assertEqual(cases, {
            "debug formatter": "TypeError|%s|%s" % (REFERENCED, fmt),
            "default": "TypeError|%s|None" % fmt, "set default": "TypeError|%s|None" % fmt,
            "file appender": "TypeError|%s|%s" % (REFERENCED, app),
            "appender view": "TypeError|%s|None" % iapp,     # an interface: its own host only
            "manager": "TypeError|%s|None" % mgr,
            "level": "ok", "entry": "ok", "collection": "ok",  # nothing they consult is refused
        })


if __name__ == "__main__":
    unittest.main()
