"""kavrin.email.amp: the AMP message, components, sections and enumerations
through their generated bindings and the stand-in interop classes, whose
entries log "<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import io
import sys
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, call_log,
                     clear_call_log, entries, fail_next, refused_cases, script, write_new)

amp = email.amp
generic = email._wrpgen._generic
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Amp."
MESSAGE = "WrpCs_AmpMessa_3FB4935B"
MAIL = "WrpCs_MailMess_B80952C0"
COMPONENT = "WrpCs_AmpCompo_7BAFB92D"
ATTRIBUTES = "WrpCs_AmpAttri_138FFD72"
IMAGE = "WrpCs_AmpImage_4B61A1AE"
ANIM = "WrpCs_AmpAnim_27842072"
CAROUSEL = "WrpCs_AmpCarou_ACD5AB74"
FITTEXT = "WrpCs_AmpFitTe_DA305E44"
FORM = "WrpCs_AmpForm_D2F9777A"
FIELD = "WrpCs_FormFiel_DCAA41E8"
TIMEAGO = "WrpCs_AmpTimea_C0EEF4AE"
ACCORDION = "WrpCs_AmpAccor_7CA16138"
SECTION = "WrpCs_Section_51A1E615"
HEADER = "WrpCs_SectionH_B67CA19B"
VALUE = "WrpCs_SectionV_2A9B6542"
LAYOUT = "WrpCs_LayoutTy_628CE8CD"
TARGET = "WrpCs_FormTarg_E78850E1"
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
EML_OPTIONS = "#Kavrin.Email.EmlSaveOptions"

ENUMS = [
    # name, base, members in order
    ("CarouselType", enum.IntFlag, [("CAROUSEL", 0), ("SLIDES", 1)]),
    ("FormMethod", enum.IntFlag, [("POST", 0), ("GET", 1)]),
    ("FormTarget", enum.IntEnum, [("UNDEFINED", 0), ("BLANK", 1), ("TOP", 2)]),
    ("LayoutType", enum.IntFlag, [("NODISPLAY", 1), ("FIXED", 2), ("RESPONSIVE", 3), ("FIXED_HEIGHT", 4),
                                  ("FILL", 5), ("CONTAINER", 6), ("FLEX", 7), ("INTRINSIC", 8)]),
    ("SectionHeaderType", enum.IntFlag, [("H1", 0), ("H2", 1), ("H3", 2), ("H4", 3), ("H5", 4), ("H6", 5),
                                         ("HEADER", 6)]),
]
RENDER = ["to_amp_html", "to_html", "required_script"]
CLASSES = [
    # name, Python base, own members besides the cast built-ins
    ("AmpAccordion", "AmpComponent", RENDER + ["sections", "disable_session_states", "expand_single_section"]),
    ("AmpAnim", "AmpImage", ["to_amp_html", "required_script", "attribution"]),
    ("AmpAttributes", None, ["to_amp_html", "to_html", "is_fallback", "heigths", "layout", "media", "is_noloading",
                             "on", "is_place_holder", "sizes", "width", "height"]),
    ("AmpCarousel", "AmpComponent", RENDER + ["type", "images"]),
    ("AmpComponent", None, RENDER + ["attributes", "fallback", "placeholder"]),
    ("AmpFitText", "AmpComponent", RENDER + ["value", "min_font_size", "max_font_size"]),
    ("AmpForm", "AmpComponent", RENDER + ["fieldset", "method", "target", "action", "action_xhr"]),
    ("AmpImage", "AmpComponent", RENDER + ["src", "alt", "is_valid"]),
    ("AmpMessage", "MailMessage", ["__enter__", "__exit__", "__iter__", "save", "add_amp_component",
                                   "amp_html_body"]),
    ("AmpTimeago", "AmpComponent", RENDER + ["date_time", "locale", "cutoff"]),
    ("FormField", None, ["to_amp_html", "to_html", "label", "input_type", "name", "id", "placeholder", "value",
                         "is_required"]),
    ("Section", None, ["to_amp_html", "to_html", "expanded", "header", "value"]),
    ("SectionHeader", None, ["type", "value"]),
    ("SectionValue", None, ["to_amp_html", "to_html", "data"]),
]
MARKERS = ("_kavrin_clr_host", "_kavrin_clr_castable_obj", "_additional_interfaces", "_implicit_interfaces")
SLOTS = ("__doc__", "__new__", "__init__", "__repr__", "__hash__", "__eq__", "__ne__", "__lt__", "__le__", "__gt__",
         "__ge__", "__module__")


class ModuleTests(BindingTestCase):
    def test_contents_in_their_order(self):
        self.assertEqual([n for n in vars(amp) if not n.startswith("__")],
                         [n for n, _, _ in ENUMS] + [n for n, _, _ in CLASSES])
        self.assertNotIn("kavrin.email.amp", sys.modules)

    def test_classes_bases_members_and_markers(self):
        for name, base, members in CLASSES:
            with self.subTest(name):
                cls = getattr(amp, name)
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email.amp", name))
                expected_base = email.MailMessage if base == "MailMessage" else getattr(amp, base) if base else object
                self.assertEqual(cls.__bases__, (expected_base,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                names = [n for n in own if n not in MARKERS and n not in SLOTS]
                self.assertEqual(sorted(names), sorted(CAST_METHODS + members))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name != "AmpMessage":
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)

    def test_message_interface_markers(self):
        own = vars(amp.AmpMessage)
        expected = {email.IPreferredTextEncodingProvider, email.IMessage, interop._IDisposableWrapper,
                    interop._IterableWrapper, generic._IterableWrapper_B80952C0}
        self.assertEqual(set(own["_additional_interfaces"]), expected)
        self.assertEqual(set(own["_implicit_interfaces"]), expected)
        self.assertEqual(set(vars(email.MailMessage)["_implicit_interfaces"]), expected)

    def test_registered_under_the_dotnet_names(self):
        for name, _, _ in CLASSES:
            with self.subTest(name):
                obj = write_new("Kavrin.Email.Amp." + name)
                self.assertIs(type(obj), getattr(amp, name))
        del obj
        for name, _, _ in ENUMS:
            with self.assertRaises(TypeError):
                write_new("Kavrin.Email.Amp." + name)
        self.assertHandlesBack()


class EnumerationTests(BindingTestCase):
    def test_classes_and_members(self):
        for name, base, members in ENUMS:
            with self.subTest(name):
                cls = getattr(amp, name)
                self.assertEqual(cls.__bases__, (base,))
                self.assertEqual((cls.__name__, cls.__module__), (name, "kavrin.email.amp"))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
                self.assertIs(vars(cls)["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", vars(cls))
        for member in (amp.CarouselType.CAROUSEL, amp.FormMethod.POST, amp.SectionHeaderType.H1):
            self.assertEqual(int(member), 0)

    def test_consecutive_flag_values_combine(self):
        L = amp.LayoutType
        self.assertIs(L.NODISPLAY | L.FIXED, L.RESPONSIVE)
        attributes = amp.AmpAttributes()
        attributes.layout = L.NODISPLAY | L.FIXED
        self.assertEqual(entries(ATTRIBUTES)[-1], ATTRIBUTES + ".set_Layout(3)")

    def test_builtins(self):
        T = amp.FormTarget
        for holder in (T.TOP, amp.SectionHeaderType.H1):
            result = holder._cast_from(object())
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(T._is_assignable(5), False)
        self.assertEqual(T._cast_as(None).status, 0)
        self.assertEqual(call_log(), [])          # neither asks .NET
        T._cast_to(None)
        amp.LayoutType.FIXED.get_type()
        self.assertEqual(call_log(), [TARGET + ".btp_CastTo(null)", LAYOUT + ".btp_GetType(2)"])
        with self.assertRaises(TypeError) as cm:
            amp.SectionHeaderType._reinterpret_obj(object())
        self.assertEqual(str(cm.exception), "_reinterpret_obj() expects a .Net Object argument, got a object object")


class MessageTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.m = amp.AmpMessage()
        self.options = email.EmlSaveOptions(None)
        clear_call_log()

    def tearDown(self):
        del self.m, self.options
        self.assertHandlesBack()
        super().tearDown()

    def test_constructor(self):
        for args, kwargs in (((None,), {}), (("f",), {}), ((), {"body": "b"})):
            with self.assertRaises(TypeError) as cm:
                amp.AmpMessage(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)   # the parser's own message
        self.assertEqual(call_log(), [])
        amp.AmpMessage()
        self.assertEqual(call_log(), [MESSAGE + ".ctor_000_AmpMessage()"])

    def test_save_dispatch(self):
        o = self.options
        cases = [
            # its own attempt A first, then MailMessage's 000, 001 and 003 on MailMessage's host
            ((io.BytesIO(), o), {}, MESSAGE + ".call_000_Save(%s,%s)" % (RAW_STREAM, EML_OPTIONS)),
            ((), {"stream": io.BytesIO(), "options": o}, MESSAGE + ".call_000_Save(%s,%s)" % (RAW_STREAM, EML_OPTIONS)),
            ((None, None), {}, MESSAGE + ".call_000_Save(null,null)"),
            (("f.eml",), {}, MAIL + ".call_000_Save('f.eml')"),
            ((None,), {}, MAIL + ".call_000_Save(null)"),
            ((), {"file_name": "f.eml"}, MAIL + ".call_000_Save('f.eml')"),
            (("f.eml", o), {}, MAIL + ".call_001_Save('f.eml',%s)" % EML_OPTIONS),
            (("f.eml", None), {}, MAIL + ".call_001_Save('f.eml',null)"),
            ((io.BytesIO(),), {}, MAIL + ".call_003_Save(%s)" % RAW_STREAM),
            ((), {"stream": io.BytesIO()}, MAIL + ".call_003_Save(%s)" % RAW_STREAM),
        ]
        for index, (args, kwargs, expected) in enumerate(cases):
            with self.subTest(case=index):
                clear_call_log()
                self.assertIsNone(self.m.save(*args, **kwargs))
                self.assertEqual(call_log(), [expected])

    def test_save_refused_by_every_attempt(self):
        for args in ((), (1,), ("f.eml", 1), (io.BytesIO(), 1)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as cm:
                    self.m.save(*args)
                (messages,) = cm.exception.args
                self.assertEqual(len(messages), 4)
                self.assertTrue(all(isinstance(t, str) for t in messages))
        self.assertEqual(call_log(), [])
        with self.assertRaises(TypeError) as cm:
            self.m.save("f.eml", 1)
        messages = cm.exception.args[0]
        self.assertEqual(messages[0], "can't build Stream from 'str'")
        self.assertEqual(messages[2], "can't build SaveOptions value from 'int'")
        with self.assertRaises(TypeError) as cm:
            self.m.save()
        self.assertIn("'stream' (pos 1)", cm.exception.args[0][0])     # the parser's message for attempt A

    def test_a_dotnet_failure_ends_the_dispatch(self):
        for args, entry in (((None,), MAIL + ".call_000_Save"), ((None, None), MESSAGE + ".call_000_Save")):
            with self.subTest(entry=entry):
                clear_call_log()
                fail_next(entry)
                with self.assertRaises(RuntimeError) as cm:
                    self.m.save(*args)
                self.assertEqual(str(cm.exception), PROXY_ERROR)
                self.assertEqual([line.split("(")[0] for line in call_log()], [entry])

    def test_add_amp_component(self):
        image, anim, form = amp.AmpImage(1, 2), amp.AmpAnim(1, 2), amp.AmpForm()
        clear_call_log()
        for component in (image, anim, form, None):
            self.m.add_amp_component(component)
        self.m.add_amp_component(component=image)
        self.assertEqual(call_log(), [MESSAGE + ".call_000_AddAmpComponent(%s)" % x for x in (
            "#Kavrin.Email.Amp.AmpImage", "#Kavrin.Email.Amp.AmpAnim", "#Kavrin.Email.Amp.AmpForm", "null",
            "#Kavrin.Email.Amp.AmpImage")])       # subtypes pass without asking .NET
        field = amp.FormField()
        clear_call_log()
        for value, type_name in (("x", "str"), (field, "kavrin.email.amp.FormField")):
            with self.assertRaises(TypeError) as cm:
                self.m.add_amp_component(value)
            self.assertEqual(str(cm.exception), "can't build AmpComponent value from '%s'" % type_name)
        self.assertEqual(call_log(), [COMPONENT + ".btp_IsAssignable(Kavrin.Email.Amp.FormField)"])
        del image, anim, form, field

    def test_amp_html_body(self):
        self.m.amp_html_body = None
        self.m.amp_html_body = "<b>\u20ac</b>"
        self.assertEqual(self.m.amp_html_body, "<b>\u20ac</b>")
        with self.assertRaises(TypeError) as cm:
            self.m.amp_html_body = 5
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        with self.assertRaises((AttributeError, TypeError)):
            del self.m.amp_html_body
        self.assertEqual(call_log(), [MESSAGE + ".set_AmpHtmlBody(null)", MESSAGE + ".set_AmpHtmlBody('<b>\u20ac</b>')",
                                      MESSAGE + ".get_AmpHtmlBody()"])

    def test_a_mail_message(self):
        m = self.m
        self.assertIsInstance(m, email.MailMessage)
        m.subject = "s"
        self.assertEqual(m.subject, "s")
        self.assertEqual(list(m), [])
        with m as entered:
            self.assertIs(entered, m)
        self.assertEqual(call_log(), [MAIL + ".set_Subject('s')", MAIL + ".get_Subject()",
                                      "SiApiEnumerable_B80952C0.GetEnumerator", "Kavrin.Email.Amp.AmpMessage.Dispose()"])

    def test_wrapped_by_its_run_time_type_or_as_declared(self):
        result = email.bounce.BounceResult()
        script("WrpCs_BounceRe_4D7C0413.get_OriginalMessage", "new:Kavrin.Email.Amp.AmpMessage")
        declared = result.original_message          # a class result: exactly the declared type
        self.assertIs(type(declared), email.MailMessage)
        cast = amp.AmpMessage._cast_as(declared)
        self.assertEqual(cast.status, 1)
        self.assertIs(type(cast.value), amp.AmpMessage)
        view = email.IMessage._cast_as(self.m).value
        self.assertIs(type(email.MailMessage._cast_to(view).value), email.MailMessage)
        self.assertIs(type(amp.AmpMessage._cast_to(view).value), amp.AmpMessage)
        self.assertEqual(self.m._cast_from(view).status, 0)
        del result, declared, cast, view


class ComponentTests(BindingTestCase):
    def test_amp_component_has_no_constructor(self):
        for args in ((), (1,), ("x",)):
            with self.assertRaises(TypeError) as cm:
                amp.AmpComponent(*args)
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])

    def test_placeholder_reads_back_as_the_declared_type(self):
        form, image = amp.AmpForm(), amp.AmpImage(3, 4)
        clear_call_log()
        form.placeholder = image
        got = form.placeholder
        self.assertIs(type(got), amp.AmpComponent)
        self.assertEqual(amp.AmpImage._cast_as(got).value, image)
        got.to_amp_html()
        form.placeholder = None
        self.assertIsNone(form.placeholder)
        with self.assertRaises(TypeError) as cm:
            form.placeholder = "x"
        self.assertEqual(str(cm.exception), "can't build AmpComponent value from 'str'")
        self.assertEqual(entries(COMPONENT), [
            COMPONENT + ".set_Placeholder(#Kavrin.Email.Amp.AmpImage)", COMPONENT + ".get_Placeholder()",
            COMPONENT + ".call_000_ToAmpHtml()", COMPONENT + ".set_Placeholder(null)",
            COMPONENT + ".get_Placeholder()"])
        del form, image, got
        self.assertHandlesBack()

    def test_inherited_members_call_the_component_host(self):
        for make in (lambda: amp.AmpForm(), lambda: amp.AmpAnim(1, 2), lambda: amp.AmpAccordion(),
                     lambda: amp.AmpTimeago(datetime.date(2020, 1, 1))):
            obj = make()
            clear_call_log()
            obj.fallback = None
            obj.fallback
            self.assertIsNone(obj.attributes)       # a null handle
            obj.to_amp_html()
            own = call_log()[-1].split(".")[0]
            self.assertNotEqual(own, COMPONENT)
            self.assertEqual(call_log()[:3], [COMPONENT + ".set_Fallback(null)", COMPONENT + ".get_Fallback()",
                                              COMPONENT + ".get_Attributes()"])
        script(COMPONENT + ".get_Attributes", "new")
        first = obj.attributes
        script(COMPONENT + ".get_Attributes", "new")
        self.assertIs(type(first), amp.AmpAttributes)
        self.assertIsNot(obj.attributes, first)
        for name in ("required_script", "attributes"):
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
        del obj, first
        self.assertHandlesBack()

    def test_attribute_values(self):
        a = amp.AmpAttributes()
        with self.assertRaises(TypeError):
            amp.AmpAttributes(1)
        clear_call_log()
        refused = [
            ("layout", 1, "can't build LayoutType value from 'int'"),
            ("layout", amp.FormTarget.TOP, "can't build LayoutType value from 'FormTarget'"),
            ("is_fallback", 1, "can't build bool from 'int'"),
            ("is_place_holder", None, "can't build bool from 'NoneType'"),
            ("width", "1", "can't build 'Int32' from 'str'"),
            ("height", True, "can't build 'Int32' from 'bool'"),
            ("media", 1, "can't build String from 'int'"),
        ]
        for name, value, message in refused:
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(a, name, value)
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        a.layout = amp.LayoutType.FILL
        self.assertIs(a.layout, amp.LayoutType.FILL)
        a.is_fallback = True
        self.assertIs(a.is_fallback, True)
        a.width = 2 ** 31 - 1
        self.assertEqual(a.width, 2 ** 31 - 1)
        for name in ("heigths", "media", "on", "sizes"):
            setattr(a, name, None)
        self.assertEqual(call_log(), [ATTRIBUTES + "." + e for e in (
            "set_Layout(5)", "get_Layout()", "set_IsFallback(true)", "get_IsFallback()", "set_Width(2147483647)",
            "get_Width()", "set_Heigths(null)", "set_Media(null)", "set_On(null)", "set_Sizes(null)")])
        with self.assertRaises(OverflowError):
            a.height = 2 ** 31
        del a
        self.assertHandlesBack()


class ImageTests(BindingTestCase):
    def test_construction(self):
        amp.AmpImage(3, 4)
        amp.AmpImage(width=3, height=4)
        amp.AmpAnim(height=4, width=3)
        self.assertEqual(call_log(), [IMAGE + ".ctor_000_AmpImage(3,4)", IMAGE + ".ctor_000_AmpImage(3,4)",
                                      ANIM + ".ctor_000_AmpAnim(3,4)"])
        for args, message in (((3,), None), ((True, 4), "can't build 'Int32' from 'bool'"),
                              ((1.5, 4), "can't build 'Int32' from 'float'")):
            for cls in (amp.AmpImage, amp.AmpAnim):
                with self.assertRaises(TypeError) as cm:
                    cls(*args)
                self.assertIsInstance(cm.exception.args[0], str)   # one signature: no list
                if message:
                    self.assertEqual(str(cm.exception), message)
        self.assertEqual(len(call_log()), 3)

    def test_properties(self):
        image = amp.AmpImage(3, 4)
        image.alt = "a"
        clear_call_log()
        image.src = None
        with self.assertRaises(TypeError) as cm:
            image.alt = 5
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        self.assertEqual(image.alt, "a")
        with self.assertRaises((AttributeError, TypeError)):
            del image.src
        self.assertIs(image.is_valid, False)
        script(IMAGE + ".get_IsValid", "true")
        self.assertIs(image.is_valid, True)
        script(IMAGE + ".get_RequiredScript", "<script/>")
        self.assertEqual(image.required_script, "<script/>")
        with self.assertRaises(AttributeError):
            image.is_valid = True
        self.assertEqual(call_log(), [IMAGE + ".set_Src(null)", IMAGE + ".get_Alt()", IMAGE + ".get_IsValid()",
                                      IMAGE + ".get_IsValid()", IMAGE + ".get_RequiredScript()"])
        del image
        self.assertHandlesBack()

    def test_anim_takes_to_html_from_the_image(self):
        anim = amp.AmpAnim(1, 2)
        clear_call_log()
        anim.to_html()
        anim.to_amp_html()
        anim.required_script
        anim.attribution = "by"
        anim.src = "s"
        anim.is_valid
        self.assertEqual(call_log(), [IMAGE + ".call_000_ToHtml()", ANIM + ".call_000_ToAmpHtml()",
                                      ANIM + ".get_RequiredScript()", ANIM + ".set_Attribution('by')",
                                      IMAGE + ".set_Src('s')", IMAGE + ".get_IsValid()"])
        self.assertEqual(amp.AmpImage._cast_from(anim, 1).status, 0)
        del anim
        self.assertHandlesBack()


class CarouselAndFitTextTests(BindingTestCase):
    def test_type(self):
        c = amp.AmpCarousel(1, 2)
        clear_call_log()
        c.type = amp.CarouselType.SLIDES
        with self.assertRaises(TypeError) as cm:
            c.type = 1
        self.assertEqual(str(cm.exception), "can't build CarouselType value from 'int'")
        self.assertIs(c.type, amp.CarouselType.SLIDES)
        self.assertEqual(call_log(), [CAROUSEL + ".set_Type(1)", CAROUSEL + ".get_Type()"])
        del c
        self.assertHandlesBack()

    def test_images(self):
        c = amp.AmpCarousel(1, 2)
        anim, fit = amp.AmpAnim(1, 2), amp.AmpFitText("v")
        clear_call_log()
        images = c.images
        self.assertIs(type(images), generic._ListWrapper_4B61A1AE)
        again = c.images
        self.assertIsNot(again, images)
        images.append(anim)
        images.append(None)
        self.assertEqual(call_log(), [CAROUSEL + ".get_Images()", CAROUSEL + ".get_Images()",
                                      "SiApiList_4B61A1AE.Add(AmpAnim)", "SiApiList_4B61A1AE.Add(null)"])
        item = again[0]                          # the same .NET list; an AmpAnim comes out as declared
        self.assertIs(type(item), amp.AmpImage)
        self.assertIs(type(amp.AmpAnim._cast_as(item).value), amp.AmpAnim)
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            images.append(fit)
        self.assertEqual(str(cm.exception), "can't build AmpImage value from 'kavrin.email.amp.AmpFitText'")
        self.assertEqual(call_log(), [IMAGE + ".btp_IsAssignable(Kavrin.Email.Amp.AmpFitText)"])
        self.assertEqual(len(images), 2)
        script(CAROUSEL + ".get_Images", "(null)")
        self.assertIsNone(c.images)
        with self.assertRaises(AttributeError):
            c.images = images
        del c, anim, fit, images, again, item
        self.assertHandlesBack()

    def test_fit_text(self):
        t = amp.AmpFitText(None)
        amp.AmpFitText(value="v")
        with self.assertRaises(TypeError) as cm:
            amp.AmpFitText()
        self.assertIsInstance(cm.exception.args[0], str)
        for value, name in ((1.5, "float"), (True, "bool")):
            with self.assertRaises(TypeError) as cm:
                t.min_font_size = value
            self.assertEqual(str(cm.exception), "can't build 'Int32' from '%s'" % name)
        t.max_font_size = -3
        self.assertEqual(t.max_font_size, -3)
        self.assertEqual(t.min_font_size, 0)
        self.assertEqual(call_log(), [FITTEXT + "." + e for e in (
            "ctor_000_AmpFitText(null)", "ctor_000_AmpFitText('v')", "set_MaxFontSize(-3)", "get_MaxFontSize()",
            "get_MinFontSize()")])


class FormTests(BindingTestCase):
    def test_form_constructor_takes_nothing(self):
        for args, kwargs in (((1,), {}), ((), {"action": "a"})):
            with self.assertRaises(TypeError) as cm:
                amp.AmpForm(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(call_log(), [])

    def test_method_and_target(self):
        f = amp.AmpForm()
        clear_call_log()
        refused = [("method", 1, "can't build FormMethod value from 'int'"),
                   ("target", amp.FormMethod.GET, "can't build FormTarget value from 'FormMethod'"),
                   ("target", None, "can't build FormTarget value from 'NoneType'"),
                   ("action", 1, "can't build String from 'int'")]
        for name, value, message in refused:
            with self.assertRaises(TypeError) as cm:
                setattr(f, name, value)
            self.assertEqual(str(cm.exception), message)
        f.method = amp.FormMethod.GET
        f.target = amp.FormTarget.TOP
        f.action_xhr = None
        self.assertEqual(call_log(), [FORM + ".set_Method(1)", FORM + ".set_Target(2)", FORM + ".set_ActionXhr(null)"])
        self.assertIs(f.method, amp.FormMethod.GET)
        script(FORM + ".get_Target", "3")         # no member of the IntEnum: the class call's error
        with self.assertRaises(ValueError):
            f.target
        del f
        self.assertHandlesBack()

    def test_fieldset(self):
        f, field = amp.AmpForm(), amp.FormField("l")
        clear_call_log()
        fields = f.fieldset
        self.assertIs(type(fields), generic._ListWrapper_DCAA41E8)
        self.assertIsNot(f.fieldset, fields)
        fields.append(field)
        fields.append(None)
        self.assertIs(type(fields[0]), amp.FormField)
        self.assertEqual(fields[0], field)
        clear_call_log()
        for value, name in ((f, "kavrin.email.amp.AmpForm"), ("x", "str")):
            with self.assertRaises(TypeError) as cm:
                fields.append(value)
            self.assertEqual(str(cm.exception), "can't build FormField value from '%s'" % name)
        self.assertEqual(call_log(), [FIELD + ".btp_IsAssignable(Kavrin.Email.Amp.AmpForm)"])
        with self.assertRaises(AttributeError):
            f.fieldset = fields
        del f, field, fields
        self.assertHandlesBack()

    def test_field_constructor_dispatch(self):
        cases = [((), {}, "ctor_000_FormField()"), (("l",), {}, "ctor_001_FormField('l')"),
                 ((None,), {}, "ctor_001_FormField(null)"), ((), {"label": "l"}, "ctor_001_FormField('l')"),
                 (("l", "t"), {}, "ctor_002_FormField('l','t')"),
                 ((), {"label": None, "input_type": "t"}, "ctor_002_FormField(null,'t')")]
        for args, kwargs, expected in cases:
            clear_call_log()
            amp.FormField(*args, **kwargs)
            self.assertEqual(call_log(), [FIELD + "." + expected])
        clear_call_log()
        for args, kwargs in (((), {"input_type": "t"}), ((1,), {}), (("l", "t", "x"), {})):
            with self.assertRaises(TypeError) as cm:
                amp.FormField(*args, **kwargs)
            self.assertEqual(len(cm.exception.args[0]), 3)
        with self.assertRaises(TypeError) as cm:
            amp.FormField(1)
        self.assertEqual(cm.exception.args[0][1:], ["can't build String from 'int'"] * 2)
        self.assertEqual(call_log(), [])

    def test_field_properties(self):
        field = amp.FormField()
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            field.is_required = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        with self.assertRaises(TypeError):
            field.id = 1
        field.placeholder = None
        field.is_required = True
        self.assertIs(field.is_required, True)
        self.assertEqual(field._cast_from(1).status, 0)
        self.assertEqual(call_log(), [FIELD + ".set_Placeholder(null)", FIELD + ".set_IsRequired(true)",
                                      FIELD + ".get_IsRequired()"])
        del field
        self.assertHandlesBack()


class TimeagoTests(BindingTestCase):
    WHEN = datetime.datetime(2020, 1, 2, 3, 4, 5)
    TICKS = 637135310450000000
    MIDNIGHT = 637135200000000000

    def test_constructor_dispatch(self):
        w = self.WHEN
        cases = [((w,), {}, "ctor_000_AmpTimeago(DateTime(%d,Unspecified))" % self.TICKS),
                 ((), {"date_time": w}, "ctor_000_AmpTimeago(DateTime(%d,Unspecified))" % self.TICKS),
                 ((w.date(),), {}, "ctor_000_AmpTimeago(DateTime(%d,Unspecified))" % self.MIDNIGHT),
                 ((w, 3, 4), {}, "ctor_001_AmpTimeago(DateTime(%d,Unspecified),3,4)" % self.TICKS),
                 ((), {"date_time": w, "width": 3, "height": 4},
                  "ctor_001_AmpTimeago(DateTime(%d,Unspecified),3,4)" % self.TICKS)]
        for args, kwargs, expected in cases:
            clear_call_log()
            amp.AmpTimeago(*args, **kwargs)
            self.assertEqual(call_log(), [TIMEAGO + "." + expected])
        clear_call_log()
        for args in ((w, 3), (), (None,)):
            with self.assertRaises(TypeError) as cm:
                amp.AmpTimeago(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            amp.AmpTimeago(None)
        self.assertEqual(cm.exception.args[0], ["can't build DateTime from 'NoneType'"] * 2)
        self.assertEqual(call_log(), [])

    def test_properties(self):
        t = amp.AmpTimeago(self.WHEN)
        clear_call_log()
        t.date_time = datetime.datetime(2020, 1, 2, 5, 4, 5, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
        self.assertEqual(t.date_time, datetime.datetime(2020, 1, 2, 3, 4, 5, tzinfo=datetime.timezone.utc))
        t.date_time = datetime.time(1, 2)
        with self.assertRaises(TypeError) as cm:
            t.cutoff = True
        self.assertEqual(str(cm.exception), "can't build 'Int32' from 'bool'")
        t.locale = None
        t.cutoff = 60
        self.assertEqual(t.cutoff, 60)
        self.assertEqual(call_log(), [TIMEAGO + "." + e for e in (
            "set_DateTime(DateTime(%d,Utc))" % self.TICKS, "get_DateTime()",
            "set_DateTime(DateTime(37200000000,Unspecified))", "set_Locale(null)", "set_Cutoff(60)", "get_Cutoff()")])
        self.assertEqual(t._cast_from(None).status, 0)
        del t
        self.assertHandlesBack()


class AccordionAndSectionTests(BindingTestCase):
    def test_accordion(self):
        with self.assertRaises(TypeError):
            amp.AmpAccordion(1)
        with self.assertRaises(TypeError):
            amp.AmpAccordion(sections=[])
        self.assertEqual(call_log(), [])
        a = amp.AmpAccordion()
        self.assertEqual(call_log(), [ACCORDION + ".ctor_000_AmpAccordion()"])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            a.expand_single_section = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        self.assertEqual(call_log(), [])
        script(ACCORDION + ".get_ExpandSingleSection", "true")
        self.assertIs(a.expand_single_section, True)
        a.disable_session_states = False
        self.assertIs(a.disable_session_states, False)
        del a
        self.assertHandlesBack()

    def test_sections_list(self):
        a, s1, s2, header = amp.AmpAccordion(), amp.Section(), amp.Section(), amp.SectionHeader(
            amp.SectionHeaderType.H2, "h")
        clear_call_log()
        sections = a.sections
        self.assertIs(type(sections), generic._ListWrapper_51A1E615)
        self.assertIsNot(a.sections, sections)
        sections.append(s1)
        sections.extend([s2])
        self.assertEqual([type(s) for s in sections], [amp.Section, amp.Section])
        self.assertEqual(list(sections), [s1, s2])
        self.assertEqual([line for line in call_log() if "Add(" in line or "get_" in line],
                         [ACCORDION + ".get_Sections()", ACCORDION + ".get_Sections()",
                          "SiApiList_51A1E615.Add(Section)", "SiApiList_51A1E615.Add(Section)"])
        clear_call_log()
        for value, name in ((5, "int"), (header, "kavrin.email.amp.SectionHeader")):
            with self.assertRaises(TypeError) as cm:
                sections.append(value)
            self.assertEqual(str(cm.exception), "can't build Section value from '%s'" % name)
        self.assertEqual(call_log(), [SECTION + ".btp_IsAssignable(Kavrin.Email.Amp.SectionHeader)"])
        script(ACCORDION + ".get_Sections", "(null)")
        self.assertIsNone(a.sections)
        # stored through a member declared as AmpComponent, it reads back as one
        form = amp.AmpForm()
        form.placeholder = a
        got = form.placeholder
        self.assertIs(type(got), amp.AmpComponent)
        cast = amp.AmpAccordion._cast_as(got)
        self.assertEqual(cast.status, 1)
        self.assertIs(type(cast.value), amp.AmpAccordion)
        del a, s1, s2, header, sections, form, got, cast, value
        self.assertHandlesBack()

    def test_section_header(self):
        H = amp.SectionHeaderType
        amp.SectionHeader(H.H1, None)
        amp.SectionHeader(value="v", type=H.HEADER)
        self.assertEqual(call_log(), [HEADER + ".ctor_000_SectionHeader(0,null)",
                                      HEADER + ".ctor_000_SectionHeader(6,'v')"])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            amp.SectionHeader(1, "v")
        self.assertEqual(str(cm.exception), "can't build SectionHeaderType value from 'int'")
        with self.assertRaises(TypeError) as cm:
            amp.SectionHeader(H.H1)
        self.assertIsInstance(cm.exception.args[0], str)
        with self.assertRaises(TypeError):
            amp.SectionHeader(H.H1, 5)
        self.assertEqual(call_log(), [])
        h = amp.SectionHeader(H.H3, "v")
        with self.assertRaises(TypeError) as cm:
            h.type = 3
        self.assertEqual(str(cm.exception), "can't build SectionHeaderType value from 'int'")
        h.type = H.H5
        self.assertIs(h.type, H.H5)
        script(HEADER + ".get_Type", "6")
        self.assertIs(h.type, H.HEADER)
        del h
        self.assertHandlesBack()

    def test_section_members(self):
        s, header, value = amp.Section(), amp.SectionHeader(amp.SectionHeaderType.H1, "h"), amp.SectionValue("v")
        clear_call_log()
        for name, given, message in (("value", "x", "can't build SectionValue value from 'str'"),
                                     ("header", value, "can't build SectionHeader value from "
                                                       "'kavrin.email.amp.SectionValue'"),
                                     ("expanded", 1, "can't build bool from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(s, name, given)
            self.assertEqual(str(cm.exception), message)
        s.header = header
        s.value = None
        s.expanded = True
        first, second = s.header, s.header
        self.assertIs(type(first), amp.SectionHeader)
        self.assertIsNot(first, second)
        self.assertEqual(first, second)
        self.assertIsNone(s.value)
        self.assertEqual(call_log(), [HEADER + ".btp_IsAssignable(Kavrin.Email.Amp.SectionValue)"] + [
            SECTION + "." + e for e in ("set_Header(#Kavrin.Email.Amp.SectionHeader)", "set_Value(null)",
                                        "set_Expanded(true)", "get_Header()", "get_Header()", "get_Value()")])
        del s, header, value, first, second
        self.assertHandlesBack()

    def test_section_value_takes_any_object_value(self):
        cases = [("x", "<python kind 3>"), (5, "<python kind 6>"), ([1], "<python kind 15>"), (None, "null")]
        for given, shown in cases:
            amp.SectionValue(given)
        amp.SectionValue(data=1.5)
        self.assertEqual(call_log(), [VALUE + ".ctor_000_SectionValue(%s)" % shown for _, shown in cases] +
                         [VALUE + ".ctor_000_SectionValue(<python kind 7>)"])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            amp.SectionValue({})
        self.assertEqual(str(cm.exception), "unknown variant type")
        with self.assertRaises(TypeError):
            amp.SectionValue()
        self.assertEqual(call_log(), [])

    def test_section_value_data_is_the_object_dotnet_makes(self):
        v, s = amp.SectionValue(5), amp.Section()
        clear_call_log()
        self.assertIsNone(v.data)                          # the stand-in holds none
        for text, expected in (("int:5", 5), ("str:\u20ac", "\u20ac"), ("double:0.5", 0.5)):
            script(VALUE + ".get_Data", text)
            got = v.data
            self.assertEqual((type(got), got), (type(expected), expected))
        v.data = s                                          # a .NET object comes back by its run-time type
        got = v.data
        self.assertIs(type(got), amp.Section)
        self.assertEqual(got, s)
        v.data = None
        with self.assertRaises(TypeError) as cm:
            v.data = {}
        self.assertEqual(str(cm.exception), "unknown variant type")
        self.assertEqual(call_log(), [VALUE + ".get_Data()"] * 4 + [
            VALUE + ".set_Data(#Kavrin.Email.Amp.Section)", VALUE + ".get_Data()", VALUE + ".set_Data(null)"])
        del v, s, got
        self.assertHandlesBack()


# Prints, for each case, what it gives (outcome(): see support.refused_cases).
UNUSABLE_CASES = r"""
import datetime
import kavrin.email as email
amp = email.amp

when = datetime.datetime(2020, 1, 1)
for name, action in [
        ("image", lambda: amp.AmpImage(1, 2)), ("image again", lambda: amp.AmpImage(1, 2)),
        ("anim", lambda: amp.AmpAnim(1, 2)), ("form", amp.AmpForm), ("form cast", lambda: amp.AmpForm._cast_to(None)),
        ("field", amp.FormField),
        ("timeago", lambda: amp.AmpTimeago(when)), ("carousel", lambda: amp.AmpCarousel(1, 2)),
        ("fit text", lambda: amp.AmpFitText("v")), ("accordion", amp.AmpAccordion), ("attributes", amp.AmpAttributes),
        ("message", amp.AmpMessage), ("message cast", lambda: amp.AmpMessage._type_of()),
        ("section", amp.Section), ("component arg", lambda: amp.AmpMessage().add_amp_component(amp.Section())),
        ("placeholder arg", lambda: setattr(amp.AmpFitText("v"), "placeholder", amp.Section())),
        ("layout type", lambda: amp.LayoutType._type_of()), ("layout get_type", lambda: amp.LayoutType.FILL.get_type()),
        ("layout property", lambda: setattr(amp.AmpAttributes(), "layout", amp.LayoutType.FILL)),
        ("target cast_from", lambda: amp.FormTarget.TOP._cast_from(1))]:
    print("CASE|%s|%s" % (name, outcome(action)))
"""


class UnusableTypeTests(unittest.TestCase):
    def run_case(self, refuse):
        return refused_cases(self, UNUSABLE_CASES, refuse, REFUSED_STATUS)

    def test_own_hosts(self):
        refused = [(NS + IMAGE, "get_Alt"), (NS + FORM, "get_Target"), (NS + TIMEAGO, "get_Cutoff"),
                   (NS + CAROUSEL, "set_Type"), (NS + ACCORDION, "get_Sections"), (NS + LAYOUT, "btp_GetType"),
                   (NS + MESSAGE, "set_AmpHtmlBody")]
        cases = self.run_case(refused)
        own = {cls: "TypeError|%s|None" % MISSING % (cls, entry, REFUSED_STATUS) for cls, entry in refused}
        self.assertEqual(cases, {
            "image": own[NS + IMAGE], "image again": own[NS + IMAGE],
            "anim": "TypeError|one or more refereced type is not initialized|" + MISSING % (
                NS + IMAGE, "get_Alt", REFUSED_STATUS),
            "form": own[NS + FORM], "form cast": own[NS + FORM], "field": "ok",
            "timeago": own[NS + TIMEAGO], "carousel": own[NS + CAROUSEL], "fit text": "ok",
            "accordion": own[NS + ACCORDION], "attributes": "ok", "message": own[NS + MESSAGE],
            "message cast": own[NS + MESSAGE], "section": "ok", "component arg": own[NS + MESSAGE],
            "placeholder arg": "TypeError|can't build AmpComponent value from 'kavrin.email.amp.Section'|None",
            "layout type": own[NS + LAYOUT], "layout get_type": own[NS + LAYOUT], "layout property": "ok",
            "target cast_from": "ok",
        })

    def test_the_component_base(self):
        component = (NS + COMPONENT, "get_Placeholder")
        cases = self.run_case([component])
        from_component = "TypeError|one or more refereced type is not initialized|" + MISSING % (
            component + (REFUSED_STATUS,))
        for name in ("image", "anim", "form", "form cast", "timeago", "carousel", "fit text", "accordion",
                     "placeholder arg"):
            self.assertEqual(cases[name], from_component, name)
        # the converter asks AmpComponent's state on its foreign-wrapper path only
        self.assertEqual(cases["component arg"], "TypeError|%s|None" % MISSING % (component + (REFUSED_STATUS,)))
        for name in ("field", "attributes", "section", "message", "message cast"):
            self.assertEqual(cases[name], "ok", name)

    def test_the_message_base(self):
        mail = ("WrpNs_Kavrin.WrpNs_Email." + MAIL, "call_000_Save")
        cases = self.run_case([mail])
        chained = "TypeError|one or more refereced type is not initialized|" + MISSING % (mail + (REFUSED_STATUS,))
        for name in ("message", "message cast", "component arg"):
            self.assertEqual(cases[name], chained, name)
        self.assertEqual(cases["image"], "ok")

if __name__ == "__main__":
    unittest.main()
