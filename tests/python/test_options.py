"""The load and save options of kavrin.email: the load- and save-options
families, the formatting options, the format selectors, the MHT template
names (with their nested classes), file format information, EML validation
results, the event data types and their eight enumerations, through the
generated bindings and the stand-in interop classes, whose entries log
"<interop class>.<entry>(<decoded arguments>)"."""
import enum
import gc
import tempfile
import unittest

import kavrin.email as email

from support import (BUILTINS, BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, NS, PROXY_ERROR, REFERENCED,
                     REFUSED_STATUS, call_log, clear_call_log, expression_cases, fail_next, script, write_new)

LOAD = "WrpCs_LoadOpti_6CD37BCC"
EML_LOAD = "WrpCs_EmlLoadO_80566219"
SAVE = "WrpCs_SaveOpti_BBE70A59"
EML_SAVE = "WrpCs_EmlSaveO_F753FCCD"
MSG_SAVE = "WrpCs_MsgSaveO_8A462C63"
HEADERS = "WrpCs_HeadersF_A9F2DC3A"
HTML_SAVE = "WrpCs_HtmlSave_1E915644"
MHT_SAVE = "WrpCs_MhtSaveO_7A246DEB"
GLOBAL = "WrpCs_GlobalFo_CEE8FE8D"
SAVE_TYPE = "WrpCs_MailMess_F1495CCA"
FORMAT = "WrpCs_MessageF_42CB9CBA"
TEMPLATE = "WrpCs_MhtTempl_4C23D46A"
CONTACT = "WrpCs_Contact_C7CE6A1D"
TASK = "WrpCs_Task_B244ACFF"
FILE_INFO = "WrpCs_FileForm_1955704C"
VALIDATION = "WrpCs_EmlValid_0511A397"
VALIDATIONS = "WrpCs_EmlValid_EBAEDDBD"
PROGRESS = "WrpCs_Progress_7DDBFB23"
RESOURCE = "WrpCs_Resource_5466FE5B"

STRING_LIST = email._wrpgen._generic._ListWrapper_CBE911FC


def save_type(name="eml_format"):
    """A MailMessageSaveType object, as .NET hands one out."""
    script(SAVE_TYPE + ".getsa_" + {"eml_format": "EmlFormat", "html_format": "HtmlFormat"}[name], "new")
    return getattr(email.MailMessageSaveType, name)


# ---- the types ------------------------------------------------------------------------

TYPES = [
    # Python name, Python base, interop class, instance properties (own), class attributes, own methods
    ("LoadOptions", None, LOAD,
     ["preffered_text_encoding", "preferred_text_encoding", "message_format", "preserve_embedded_message_format"], [], []),
    ("EmlLoadOptions", "LoadOptions", EML_LOAD, ["preserve_tnef_attachments"], [], []),
    ("EmlxLoadOptions", "LoadOptions", "WrpCs_EmlxLoad_08BE1723", [], [], []),
    ("HtmlLoadOptions", "LoadOptions", "WrpCs_HtmlLoad_B98FACA3", ["path_to_resources", "should_add_plain_text_view"],
     [], []),
    ("MhtmlLoadOptions", "LoadOptions", "WrpCs_MhtmlLoa_547A8C2E", ["preserve_tnef_attachments"], [], []),
    ("MsgLoadOptions", "LoadOptions", "WrpCs_MsgLoadO_6DB45D37",
     ["preserve_tnef_attachments", "decode_clear_signed_content", "decode_signed_content",
      "keep_original_email_addresses", "preserve_rtf_content"], [], []),
    ("TnefLoadOptions", "LoadOptions", "WrpCs_TnefLoad_ED7F2F99", [], [], []),
    ("SaveOptions", None, SAVE, ["mail_message_save_type"],
     ["default_eml", "default_msg", "default_msg_unicode", "default_mhtml", "default_html"], ["create_save_options"]),
    ("EmlSaveOptions", "SaveOptions", EML_SAVE,
     ["file_compatibility_mode", "preserve_signed_content", "check_body_content_encoding",
      "preserve_embedded_message_format"], [], []),
    ("MsgSaveOptions", "SaveOptions", MSG_SAVE, ["preserve_original_dates", "preserve_signature", "save_as_template"],
     [], []),
    ("HeadersFormattingOptions", "SaveOptions", HEADERS,
     ["rendered_contact_fields", "css_styles", "default_page_header_format", "default_header_format",
      "before_headers_format", "after_headers_format", "rendering_headers"], [], []),
    ("HtmlSaveOptions", "HeadersFormattingOptions", HTML_SAVE,
     ["embed_resources", "html_format_options", "check_body_content_encoding", "resource_rendering_mode"], [], []),
    ("MhtSaveOptions", "HeadersFormattingOptions", MHT_SAVE,
     ["timeout", "mht_format_options", "preserve_original_boundaries", "check_body_content_encoding",
      "save_attachments", "preserve_original_date", "skip_inline_images", "saved_headers"], [], []),
    ("MailMessageSaveType", None, SAVE_TYPE, [],
     ["eml_format", "emlx_format", "m_html_format", "outlook_message_format", "outlook_message_format_unicode",
      "html_format"], []),
    ("MessageFormat", None, FORMAT, [], ["tnef", "html", "eml", "emlx", "mht", "msg"], []),
    ("FileFormatInfo", None, FILE_INFO, ["file_format_type"], [], []),
    ("EmlValidationError", None, VALIDATION, ["line_number", "error_type", "error_message"], [], []),
    ("EmlValidationErrorCollection", None, VALIDATIONS, [], [], []),
    ("ProgressEventHandlerInfo", None, PROGRESS, ["event_type", "total_mime_part_count", "saved_mime_part_count"],
     [], []),
    ("ResourceHtmlRenderingEventArgs", None, RESOURCE, ["path_to_resource_file", "caption"], [], []),
]

GLOBAL_STATICS = [("page_header_format", "PageHeaderFormat"), ("header_format", "HeaderFormat"),
                  ("before_headers_format", "BeforeHeadersFormat"), ("after_headers_format", "AfterHeadersFormat")]

TEMPLATE_FIELDS = [
    ("PAGE_HEADER", "PageHeader"), ("FROM", "From"), ("SENT", "Sent"), ("TO", "To"), ("CC", "Cc"), ("BCC", "Bcc"),
    ("SUBJECT", "Subject"), ("CATEGORIES", "Categories"), ("DATE_TIME", "DateTime"), ("IMPORTANCE", "Importance"),
    ("ATTACHMENTS", "Attachments"), ("LOCATION", "Location"), ("START", "Start"), ("END", "End"),
    ("SHOW_TIME_AS", "ShowTimeAs"), ("RECURRENCE", "Recurrence"), ("RECURRENCE_PATTERN", "RecurrencePattern"),
    ("ORGANIZER", "Organizer"), ("REQUIRED_ATTENDEES", "RequiredAttendees"),
    ("OPTIONAL_ATTENDEES", "OptionalAttendees"), ("TAB_FIELD", "TabField"),
]
CONTACT_FIELDS = [
    ("FULL_NAME", "FullName"), ("LAST_NAME", "LastName"), ("MIDDLE_NAME", "MiddleName"), ("FIRST_NAME", "FirstName"),
    ("JOB_TITLE", "JobTitle"), ("DEPARTMENT", "Department"), ("COMPANY", "Company"),
    ("BUSINESS_ADDRESS", "BusinessAddress"), ("HOME_ADDRESS", "HomeAddress"), ("OTHER_ADDRESS", "OtherAddress"),
    ("BUSINESS", "Business"), ("HOME", "Home"), ("MOBILE", "Mobile"), ("BUSINESS_FAX", "BusinessFax"),
    ("EMAIL", "Email"), ("EMAIL_DISPLAY_AS", "EmailDisplayAs"), ("EMAIL2", "Email2"),
    ("EMAIL_2_DISPLAY_AS", "Email2DisplayAs"), ("EMAIL3", "Email3"), ("EMAIL_3_DISPLAY_AS", "Email3DisplayAs"),
    ("BIRTHDAY", "Birthday"), ("ANNIVERSARY", "Anniversary"), ("SPOUSE_PARTNER", "SpousePartner"),
    ("PERSONAL_HOME_PAGE", "PersonalHomePage"), ("BUSINESS_HOME_PAGE", "BusinessHomePage"), ("HOBBIES", "Hobbies"),
    ("PROFESSION", "Profession"), ("GENDER", "Gender"), ("USER_FIELD1", "UserField1"), ("USER_FIELD2", "UserField2"),
    ("USER_FIELD3", "UserField3"), ("USER_FIELD4", "UserField4"),
]
TASK_FIELDS = [
    ("SUBJECT", "Subject"), ("START_DATE", "StartDate"), ("DUE_DATE", "DueDate"), ("PRIORITY", "Priority"),
    ("STATUS", "Status"), ("COMPLETE", "Complete"), ("TOTAL_WORK", "TotalWork"), ("ACTUAL_WORK", "ActualWork"),
    ("OWNER", "Owner"), ("CATEGORIES", "Categories"), ("COMPANY", "Company"), ("MILEAGE", "Mileage"),
    ("BILLING_INFORMATION", "BillingInformation"),
]
STATIC_CLASSES = [
    # class, tp_name, interop class, string attributes with their .NET names
    (email.GlobalFormattingOptions, "kavrin.email.GlobalFormattingOptions", GLOBAL, GLOBAL_STATICS),
    (email.MhtTemplateName, "kavrin.email.MhtTemplateName", TEMPLATE, TEMPLATE_FIELDS),
    (email.MhtTemplateName.Contact, "kavrin.email.MhtTemplateName.Contact", CONTACT, CONTACT_FIELDS),
    (email.MhtTemplateName.Task, "kavrin.email.MhtTemplateName.Task", TASK, TASK_FIELDS),
]


class ValidationErrorCollectionTests(BindingTestCase):
    def test_a_list_of_validation_errors_over_its_dotnet_list(self):
        cls = email.EmlValidationErrorCollection
        own = vars(cls)
        protocols = email._wrpgen._interop
        self.assertEqual(own["_additional_interfaces"],
                         {protocols._IterableWrapper, protocols._IListWrapper, protocols._IColWrapper})
        self.assertEqual([n for n in own if not n.startswith("_")][:12],
                         ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove",
                          "clear", "contains"])
        c = cls()
        self.assertEqual((len(c), c.length, list(c)), (0, 0, []))
        error = write_new("Kavrin.Email.EmlValidationError")
        c.append(error)
        c.extend([error, None])
        self.assertEqual(len(c), 3)
        self.assertIs(type(c[0]), email.EmlValidationError)
        self.assertIs(type(c[-2]), email.EmlValidationError)
        self.assertIsNone(c[2])
        self.assertEqual([type(x) for x in c[:2]], [email.EmlValidationError] * 2)
        self.assertEqual(c.index(error), 0)
        with self.assertRaises(TypeError) as cm:
            c.append("x")
        self.assertEqual(str(cm.exception), "can't build EmlValidationError value from 'str'")
        del c[0]
        self.assertEqual(len(c), 2)
        # the declared result of MailMessage.validate_message
        script("WrpCs_MailMess_B80952C0.call_000_ValidateMessage", "new")
        self.assertIs(type(email.MailMessage.validate_message("f.eml")), cls)
        del c, error, cm
        self.assertHandlesBack()


class TypeShapeTests(BindingTestCase):
    def test_classes_members_bases_and_markers(self):
        for name, base, _, props, statics, methods in TYPES:
            if name == "EmlValidationErrorCollection":
                continue  # a list type (below)
            with self.subTest(name):
                cls = getattr(email, name)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email", name))
                self.assertEqual(cls.__bases__, (getattr(email, base) if base else object,))
                own = vars(cls)
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                members = [n for n in own if not n.startswith("__") and not n.startswith("_kavrin")]
                self.assertEqual(sorted(members), sorted(CAST_METHODS + props + statics + methods))
                self.assertEqual([n for n in own if n in CAST_METHODS + methods], methods + CAST_METHODS)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_registered_under_the_dotnet_name(self):
        for name, *_ in TYPES:
            with self.subTest(name):
                obj = write_new("Kavrin.Email." + name)
                self.assertIs(type(obj), getattr(email, name))
                self.assertEqual(repr(obj), "Kavrin.Email." + name)
        del obj
        self.assertHandlesBack()

    def test_static_classes_and_nested_types(self):
        for cls, tp_name, _, fields in STATIC_CLASSES:
            with self.subTest(tp_name):
                self.assertEqual(repr(cls), "<class '%s'>" % tp_name)
                self.assertEqual(cls.__bases__, (object,))
                for attr, _ in fields:
                    self.assertIs(type(vars(cls)[attr]), email._FieldDescrType)
        nested = vars(email.MhtTemplateName)
        self.assertIs(nested["Contact"], email.MhtTemplateName.Contact)
        self.assertIs(nested["Task"], email.MhtTemplateName.Task)
        self.assertFalse(hasattr(email, "Contact"))
        self.assertFalse(hasattr(email, "Task"))
        # the static setters follow get_type, before the cast methods
        self.assertEqual([n for n in vars(email.GlobalFormattingOptions) if n in CAST_METHODS or n.startswith("set_")],
                         ["get_type"] + ["set_" + a for a, _ in GLOBAL_STATICS] + CAST_METHODS[1:])


# ---- construction ---------------------------------------------------------------------

class ConstructionTests(BindingTestCase):
    NO_ARGUMENTS = [("EmlLoadOptions", EML_LOAD), ("EmlxLoadOptions", "WrpCs_EmlxLoad_08BE1723"),
                    ("HtmlLoadOptions", "WrpCs_HtmlLoad_B98FACA3"), ("MhtmlLoadOptions", "WrpCs_MhtmlLoa_547A8C2E"),
                    ("MsgLoadOptions", "WrpCs_MsgLoadO_6DB45D37"), ("TnefLoadOptions", "WrpCs_TnefLoad_ED7F2F99"),
                    ("HtmlSaveOptions", HTML_SAVE), ("MhtSaveOptions", MHT_SAVE),
                    ("EmlValidationErrorCollection", VALIDATIONS), ("ProgressEventHandlerInfo", PROGRESS),
                    ("ResourceHtmlRenderingEventArgs", RESOURCE)]
    NONE = ["LoadOptions", "SaveOptions", "HeadersFormattingOptions", "FileFormatInfo", "EmlValidationError",
            "MailMessageSaveType", "MessageFormat", "GlobalFormattingOptions", "MhtTemplateName"]

    def test_parameterless_constructors(self):
        for name, interop in self.NO_ARGUMENTS:
            with self.subTest(name):
                clear_call_log()
                obj = getattr(email, name)()
                self.assertIs(type(obj), getattr(email, name))
                self.assertEqual(call_log(), ["%s.ctor_000_%s()" % (interop, name)])
                for args, kwargs in (((1,), {}), ((None,), {}), ((), {"caption": "x"})):
                    with self.assertRaises(TypeError) as cm:
                        getattr(email, name)(*args, **kwargs)
                    self.assertIsInstance(cm.exception.args[0], str)  # the parser's message, not a list
                self.assertEqual(len(call_log()), 1)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in [getattr(email, n) for n in self.NONE] + [email.MhtTemplateName.Contact,
                                                               email.MhtTemplateName.Task]:
            for args in ((), (1,)):
                with self.assertRaises(TypeError) as cm:
                    cls(*args)
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])

    def test_save_type_constructors_and_create_save_options(self):
        eml = save_type()
        fmt_ = FORMAT + ".getsa_Eml"
        script(fmt_, "new")
        message_format = email.MessageFormat.eml
        create = email.SaveOptions.create_save_options
        st = "#Kavrin.Email.MailMessageSaveType"
        cases = [
            # callable, args, kwargs, logged calls, exception type, message
            (email.EmlSaveOptions, (eml,), {}, [EML_SAVE + ".ctor_000_EmlSaveOptions(%s)" % st], None, None),
            (email.EmlSaveOptions, (), {"save_type": eml}, [EML_SAVE + ".ctor_000_EmlSaveOptions(%s)" % st], None, None),
            (email.EmlSaveOptions, (None,), {}, [EML_SAVE + ".ctor_000_EmlSaveOptions(null)"], None, None),
            (email.MsgSaveOptions, (eml,), {}, [MSG_SAVE + ".ctor_000_MsgSaveOptions(%s)" % st], None, None),
            (email.MsgSaveOptions, (), {"save_type": None}, [MSG_SAVE + ".ctor_000_MsgSaveOptions(null)"], None, None),
            (create, (eml,), {}, [SAVE + ".call_000_CreateSaveOptions(%s)" % st], None, None),
            (create, (), {"save_type": None}, [SAVE + ".call_000_CreateSaveOptions(null)"], None, None),
            # refusals: nothing reaches .NET but an assignability question
            (email.EmlSaveOptions, (), {}, [], TypeError, None),
            (email.EmlSaveOptions, (eml, eml), {}, [], TypeError, None),
            (email.EmlSaveOptions, (), {"saveType": eml}, [], TypeError, None),
            (email.EmlSaveOptions, (1,), {}, [], TypeError, "can't build MailMessageSaveType value from 'int'"),
            (email.MsgSaveOptions, ("eml",), {}, [], TypeError, "can't build MailMessageSaveType value from 'str'"),
            (create, (), {}, [], TypeError, None),
            (create, (5,), {}, [], TypeError, "can't build MailMessageSaveType value from 'int'"),
            (create, (message_format,), {}, [SAVE_TYPE + ".btp_IsAssignable(Kavrin.Email.MessageFormat)"], TypeError,
             "can't build MailMessageSaveType value from 'kavrin.email.MessageFormat'"),
        ]
        for number, case in enumerate(cases):
            self.check_call(number, case, create)
        del eml, message_format, cases, case
        self.assertHandlesBack()

    def check_call(self, number, case, create):
        fn, args, kwargs, calls, exc, message = case
        with self.subTest(case=number):  # (3.6 keeps a subtest's parameters until the test ends)
            clear_call_log()
            if exc is None:
                result = fn(*args, **kwargs)
                if fn is create:
                    self.assertIsNone(result)  # a save type that is none of the class's attributes: no object
            else:
                with self.assertRaises(exc) as cm:
                    fn(*args, **kwargs)
                if message:
                    self.assertEqual(str(cm.exception), message)
            self.assertEqual(call_log(), calls)

    def test_create_save_options_answers_by_save_type(self):
        cases = [
            # attribute of MailMessageSaveType, the .NET class of the options made for it
            ("eml_format", "Kavrin.Email.EmlSaveOptions"),
            ("emlx_format", "Kavrin.Email.EmlSaveOptions"),
            ("m_html_format", "Kavrin.Email.MhtSaveOptions"),
            ("outlook_message_format", "Kavrin.Email.MsgSaveOptions"),
            ("outlook_message_format_unicode", "Kavrin.Email.MsgSaveOptions"),
            ("html_format", "Kavrin.Email.HtmlSaveOptions"),
        ]
        for number, (attr, dotnet) in enumerate(cases):
            with self.subTest(case=number):
                clear_call_log()
                options = email.SaveOptions.create_save_options(getattr(email.MailMessageSaveType, attr))
                self.assertIs(type(options), email.SaveOptions)  # the declared class
                self.assertEqual(repr(options), dotnet)  # the .NET ToString: the class .NET made
                self.assertEqual(call_log()[-1], SAVE + ".call_000_CreateSaveOptions(#Kavrin.Email.MailMessageSaveType)")
        # by keyword too; the .NET object is one of that class only
        by_keyword = email.SaveOptions.create_save_options(save_type=email.MailMessageSaveType.html_format)
        self.assertEqual(repr(by_keyword), "Kavrin.Email.HtmlSaveOptions")
        self.assertEqual(email.MsgSaveOptions._cast_as(by_keyword).status, 0)
        self.assertEqual(email.HtmlSaveOptions._cast_as(by_keyword).status, 1)
        # a scripted result still comes first
        script(SAVE + ".call_000_CreateSaveOptions", "new:Kavrin.Email.MsgSaveOptions")
        scripted = email.SaveOptions.create_save_options(email.MailMessageSaveType.eml_format)
        self.assertEqual(repr(scripted), "Kavrin.Email.MsgSaveOptions")
        del options, by_keyword, scripted
        self.assertHandlesBack()

    def test_create_save_options_wraps_as_save_options(self):
        eml = save_type()
        script(SAVE + ".call_000_CreateSaveOptions", "new:Kavrin.Email.EmlSaveOptions")
        options = email.SaveOptions.create_save_options(eml)
        self.assertIs(type(options), email.SaveOptions)  # the declared class, whatever .NET made
        self.assertEqual(repr(options), "Kavrin.Email.EmlSaveOptions")
        self.assertFalse(hasattr(options, "preserve_signed_content"))
        view = email.EmlSaveOptions._cast_as(options)
        self.assertEqual(view.status, 1)
        self.assertIs(type(view.value), email.EmlSaveOptions)
        self.assertEqual(view.value, options)  # one .NET object
        self.assertEqual(email.MsgSaveOptions._cast_as(options).status, 0)
        del eml, options, view
        self.assertHandlesBack()

    def test_constructor_failing_in_dotnet(self):
        eml = save_type()
        fail_next(EML_SAVE + ".ctor_000_EmlSaveOptions")
        with self.assertRaises(RuntimeError) as cm:
            email.EmlSaveOptions(eml)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(SAVE + ".call_000_CreateSaveOptions")
        with self.assertRaises(RuntimeError):
            email.SaveOptions.create_save_options(eml)
        del eml
        self.assertHandlesBack()


# ---- static attributes -------------------------------------------------------------------

class ObjectStaticTests(BindingTestCase):
    CASES = [
        # declaring class, attribute, entry, declared class of the value
        (email.SaveOptions, "default_eml", SAVE + ".getsa_DefaultEml", email.EmlSaveOptions),
        (email.SaveOptions, "default_msg", SAVE + ".getsa_DefaultMsg", email.MsgSaveOptions),
        (email.SaveOptions, "default_msg_unicode", SAVE + ".getsa_DefaultMsgUnicode", email.MsgSaveOptions),
        (email.SaveOptions, "default_mhtml", SAVE + ".getsa_DefaultMhtml", email.MhtSaveOptions),
        (email.SaveOptions, "default_html", SAVE + ".getsa_DefaultHtml", email.HtmlSaveOptions),
    ] + [(email.MailMessageSaveType, attr, SAVE_TYPE + ".getsa_" + net, email.MailMessageSaveType)
         for attr, net in (("eml_format", "EmlFormat"), ("emlx_format", "EmlxFormat"), ("m_html_format", "MHtmlFormat"),
                           ("outlook_message_format", "OutlookMessageFormat"),
                           ("outlook_message_format_unicode", "OutlookMessageFormatUnicode"),
                           ("html_format", "HtmlFormat"))] \
      + [(email.MessageFormat, attr, FORMAT + ".getsa_" + net, email.MessageFormat)
         for attr, net in (("tnef", "Tnef"), ("html", "Html"), ("eml", "Eml"), ("emlx", "Emlx"), ("mht", "Mht"),
                           ("msg", "Msg"))]

    def test_each_read_calls_dotnet_and_wraps_the_declared_class(self):
        for cls, attr, entry, declared in self.CASES:
            with self.subTest(attr=attr):
                clear_call_log()
                script(entry, "new")
                first = getattr(cls, attr)
                script(entry, "new")
                second = getattr(cls, attr)
                self.assertIs(type(first), declared)
                self.assertIs(type(second), declared)
                self.assertIsNot(first, second)
                # unscripted, the stand-in answers an object of the declared type
                self.assertIs(type(getattr(cls, attr)), declared)
                script(entry, "(null)")
                self.assertIsNone(getattr(cls, attr))  # a null .NET answer is None
                self.assertEqual(call_log(), [entry + "()"] * 4)
        del first, second
        self.assertHandlesBack()

    def test_read_through_subclasses_and_instances(self):
        script(SAVE + ".getsa_DefaultMsg", "new")
        msg = email.SaveOptions.default_msg
        html = email.HtmlSaveOptions()
        clear_call_log()
        for reader in (email.EmlSaveOptions, email.MhtSaveOptions, msg, html):
            script(SAVE + ".getsa_DefaultHtml", "new")
            self.assertIs(type(reader.default_html), email.HtmlSaveOptions)
        self.assertEqual(call_log(), [SAVE + ".getsa_DefaultHtml()"] * 4)

    def test_read_only(self):
        for cls, attr in ((email.SaveOptions, "default_eml"), (email.MessageFormat, "msg"),
                          (email.EmlSaveOptions, "default_eml")):
            for action in (lambda: setattr(cls, attr, None), lambda: delattr(cls, attr)):
                with self.assertRaises((TypeError, AttributeError)):
                    action()
        self.assertIs(type(vars(email.SaveOptions)["default_eml"]), email._FieldDescrType)
        self.assertFalse(hasattr(email.SaveOptions, "set_default_eml"))
        self.assertEqual(call_log(), [])

    def test_dotnet_exception(self):
        fail_next(FORMAT + ".getsa_Mht")
        with self.assertRaises(RuntimeError) as cm:
            email.MessageFormat.mht
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertHandlesBack()


class StringStaticTests(BindingTestCase):
    def test_every_field_reads_its_entry_anew(self):
        for cls, tp_name, interop, fields in STATIC_CLASSES:
            for attr, net in fields:
                with self.subTest(cls=tp_name, attr=attr):
                    clear_call_log()
                    script("%s.getsa_%s" % (interop, net), "text of " + net)
                    self.assertEqual(getattr(cls, attr), "text of " + net)
                    getattr(cls, attr)
                    self.assertEqual(call_log(), ["%s.getsa_%s()" % (interop, net)] * 2)

    def test_setters_write_through(self):
        g = email.GlobalFormattingOptions
        for attr, net in GLOBAL_STATICS:
            with self.subTest(attr):
                clear_call_log()
                self.assertIsNone(getattr(g, "set_" + attr)("<b>%s</b>" % net))
                self.assertEqual(getattr(g, attr), "<b>%s</b>" % net)  # .NET holds it
                getattr(g, "set_" + attr)(None)
                self.assertIsNone(getattr(g, attr))
                self.assertEqual(call_log(), [
                    "%s.setsa_%s('<b>%s</b>')" % (GLOBAL, net, net), "%s.getsa_%s()" % (GLOBAL, net),
                    "%s.setsa_%s(null)" % (GLOBAL, net), "%s.getsa_%s()" % (GLOBAL, net)])

    def test_setters_refuse_before_dotnet(self):
        g = email.GlobalFormattingOptions
        g.set_header_format("kept")
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            g.set_header_format(1)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        for call in (lambda: g.set_header_format(), lambda: g.set_header_format("a", "b"),
                     lambda: g.set_header_format(value="a")):
            with self.assertRaises(TypeError):
                call()
        for action in (lambda: setattr(g, "header_format", "x"), lambda: delattr(g, "header_format")):
            with self.assertRaises((TypeError, AttributeError)):
                action()
        self.assertEqual(call_log(), [])
        self.assertEqual(g.header_format, "kept")

    def test_template_names_have_no_setters(self):
        for cls, _, _, fields in STATIC_CLASSES[1:]:
            self.assertEqual([n for n in vars(cls) if n.startswith("set_")], [])

    def test_static_class_casts_have_fixed_answers(self):
        some_wrapper = email.EmlLoadOptions()
        clear_call_log()
        for cls, tp_name, interop, _ in STATIC_CLASSES:
            with self.subTest(tp_name):
                for arg in (None, 5, some_wrapper):
                    for cast in (cls._cast_to, cls._cast_as):
                        result = cast(arg)
                        self.assertEqual((result.status, result.value), (0, None))
                    self.assertIs(cls._is_assignable(arg), False)
                    with self.assertRaises(TypeError) as cm:
                        cls._reinterpret_obj(arg)
                    self.assertEqual(str(cm.exception), "cannot convert from  '%s' to '%s'"
                                     % (type(arg).__name__ if arg is not some_wrapper else "kavrin.email.EmlLoadOptions",
                                        tp_name))
                self.assertEqual(call_log(), [])
                self.assertIsNotNone(cls._type_of())
                self.assertEqual(call_log(), [interop + ".btp_TypeOf()"])
                clear_call_log()


# ---- properties -----------------------------------------------------------------------------

class PropertyTests(BindingTestCase):
    F = email.FileCompatibilityMode
    CASES = [
        # class, attribute, value set, shown to .NET, entry stem, host of the entries
        ("MsgLoadOptions", "preferred_text_encoding", "utf-8", "'utf-8'", "PreferredTextEncoding", LOAD),
        ("MsgLoadOptions", "preffered_text_encoding", None, "null", "PrefferedTextEncoding", LOAD),
        ("MsgLoadOptions", "preserve_embedded_message_format", True, "true", "PreserveEmbeddedMessageFormat", LOAD),
        ("MsgLoadOptions", "decode_signed_content", True, "true", "DecodeSignedContent", "WrpCs_MsgLoadO_6DB45D37"),
        ("EmlLoadOptions", "preserve_tnef_attachments", False, "false", "PreserveTnefAttachments", EML_LOAD),
        ("HtmlLoadOptions", "path_to_resources", "/tmp/r", "'/tmp/r'", "PathToResources", "WrpCs_HtmlLoad_B98FACA3"),
        ("EmlSaveOptions", "file_compatibility_mode", F.ALLOW_CR_ONLY | F.PRESERVE_TNEF_ATTACHMENTS, "3",
         "FileCompatibilityMode", EML_SAVE),
        ("EmlSaveOptions", "check_body_content_encoding", True, "true", "CheckBodyContentEncoding", EML_SAVE),
        ("HtmlSaveOptions", "check_body_content_encoding", True, "true", "CheckBodyContentEncoding", HTML_SAVE),
        ("HtmlSaveOptions", "css_styles", None, "null", "CssStyles", HEADERS),
        ("HtmlSaveOptions", "rendered_contact_fields",
         email.ContactFieldsSet.NAME_INFO | email.ContactFieldsSet.EVENTS, "65", "RenderedContactFields", HEADERS),
        ("HtmlSaveOptions", "html_format_options", email.HtmlFormatOptions.DISPLAY_AS_OUTLOOK, "64",
         "HtmlFormatOptions", HTML_SAVE),
        ("HtmlSaveOptions", "resource_rendering_mode", email.ResourceRenderingMode.SUBSTITUTE_FROM_FILE, "3",
         "ResourceRenderingMode", HTML_SAVE),
        ("MhtSaveOptions", "timeout", 30000, "30000", "Timeout", MHT_SAVE),
        ("MhtSaveOptions", "mht_format_options",
         email.MhtFormatOptions.WRITE_HEADER | email.MhtFormatOptions.DISPLAY_AS_OUTLOOK, "4097", "MhtFormatOptions",
         MHT_SAVE),
        ("MhtSaveOptions", "default_header_format", "\u00e9\u20ac\U0001F600", "'\u00e9\u20ac\U0001F600'",
         "DefaultHeaderFormat", HEADERS),
        ("MsgSaveOptions", "save_as_template", True, "true", "SaveAsTemplate", MSG_SAVE),
        ("ProgressEventHandlerInfo", "event_type", email.ProgressEventType.SAVED_TO_STREAM, "2", "EventType", PROGRESS),
        ("ProgressEventHandlerInfo", "saved_mime_part_count", -5, "-5", "SavedMimePartCount", PROGRESS),
        ("ResourceHtmlRenderingEventArgs", "caption", None, "null", "Caption", RESOURCE),
    ]

    def new(self, name):
        return write_new("Kavrin.Email." + name)

    def test_round_trips_through_the_declaring_host(self):
        for name, attr, value, shown, stem, host in self.CASES:
            with self.subTest(cls=name, attr=attr):
                obj = self.new(name)
                clear_call_log()
                setattr(obj, attr, value)
                back = getattr(obj, attr)
                self.assertEqual(back, value)
                self.assertIs(type(back), type(value))
                self.assertEqual(call_log(), ["%s.set_%s(%s)" % (host, stem, shown), "%s.get_%s()" % (host, stem)])
        del obj
        self.assertHandlesBack()

    def test_refused_values_leave_the_object_unchanged(self):
        eml = email.EmlSaveOptions(None)
        mht = email.MhtSaveOptions()
        progress = email.ProgressEventHandlerInfo()
        cases = [
            (eml, "preserve_signed_content", 1, "can't build bool from 'int'"),
            (eml, "preserve_signed_content", "yes", "can't build bool from 'str'"),
            (eml, "file_compatibility_mode", 3, "can't build FileCompatibilityMode value from 'int'"),
            (eml, "file_compatibility_mode", None, "can't build FileCompatibilityMode value from 'NoneType'"),
            (mht, "mht_format_options", email.HtmlFormatOptions.WRITE_HEADER,
             "can't build MhtFormatOptions value from 'HtmlFormatOptions'"),
            (mht, "rendered_contact_fields", True, "can't build ContactFieldsSet value from 'bool'"),
            (mht, "timeout", True, "can't build 'Int32' from 'bool'"),
            (mht, "css_styles", 1, "can't build String from 'int'"),
            (mht, "mail_message_save_type", "eml", "can't build MailMessageSaveType value from 'str'"),
            (progress, "event_type", 2, "can't build ProgressEventType value from 'int'"),
            (progress, "total_mime_part_count", None, "can't build 'Int32' from 'NoneType'"),
        ]
        clear_call_log()
        for obj, attr, value, message in cases:
            with self.subTest(attr=attr, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, attr, value)
                self.assertEqual(str(cm.exception), message)
        with self.assertRaises(OverflowError):
            mht.timeout = 2 ** 31
        for obj, attr in ((eml, "preserve_signed_content"), (mht, "css_styles"), (progress, "event_type")):
            with self.assertRaises(AttributeError):
                delattr(obj, attr)
        self.assertEqual(call_log(), [])

    def test_read_only_properties(self):
        cases = [(self.new("MsgLoadOptions"), "message_format"), (self.new("FileFormatInfo"), "file_format_type"),
                 (self.new("EmlValidationError"), "line_number"), (self.new("EmlValidationError"), "error_message"),
                 (email.MhtSaveOptions(), "saved_headers"), (email.HtmlSaveOptions(), "rendering_headers")]
        clear_call_log()
        for obj, attr in cases:
            with self.subTest(attr):
                with self.assertRaises(AttributeError):
                    setattr(obj, attr, None)
        self.assertEqual(call_log(), [])

    def test_enumeration_and_class_results(self):
        info = self.new("FileFormatInfo")
        error = self.new("EmlValidationError")
        load = self.new("MsgLoadOptions")
        save = self.new("MsgSaveOptions")
        html = email.HtmlSaveOptions()
        script(FILE_INFO + ".get_FileFormatType", "3")
        self.assertIs(info.file_format_type, email.FileFormatType.MHT)
        script(VALIDATION + ".get_ErrorType", "1")
        self.assertIs(error.error_type, email.EmlValidationErrorType.EMAIL_ADDRESS_ERROR)
        script(VALIDATION + ".get_LineNumber", "-7")
        script(VALIDATION + ".get_ErrorMessage", "bad header")
        self.assertEqual((error.line_number, error.error_message), (-7, "bad header"))
        script(HEADERS + ".get_RenderedContactFields", "65")
        fields = html.rendered_contact_fields
        self.assertIsInstance(fields, email.ContactFieldsSet)
        self.assertEqual(int(fields), 65)
        script(LOAD + ".get_MessageFormat", "new")
        self.assertIs(type(load.message_format), email.MessageFormat)
        self.assertIsNone(load.message_format)
        script(SAVE + ".get_MailMessageSaveType", "new")
        self.assertIs(type(save.mail_message_save_type), email.MailMessageSaveType)
        save.mail_message_save_type = save_type("html_format")
        self.assertEqual(call_log()[-1], SAVE + ".set_MailMessageSaveType(#Kavrin.Email.MailMessageSaveType)")
        save.mail_message_save_type = None
        self.assertIsNone(save.mail_message_save_type)
        # a value an IntEnum has no member for fails the read with the enum module's error
        progress = email.ProgressEventHandlerInfo()
        script(PROGRESS + ".get_EventType", "7")
        with self.assertRaises(ValueError):
            progress.event_type
        del info, error, load, save, html, fields, progress
        self.assertHandlesBack()

    def test_string_lists(self):
        for cls, attr, host, stem in ((email.MhtSaveOptions, "saved_headers", MHT_SAVE, "SavedHeaders"),
                                      (email.HtmlSaveOptions, "rendering_headers", HEADERS, "RenderingHeaders")):
            with self.subTest(attr):
                obj = cls()
                clear_call_log()
                first = getattr(obj, attr)
                second = getattr(obj, attr)
                self.assertIs(type(first), STRING_LIST)
                self.assertIsNot(first, second)
                first.append("X-Mailer")
                self.assertEqual(list(second), ["X-Mailer"])  # both wrap the one list .NET returned
                self.assertEqual(call_log()[:2], ["%s.get_%s()" % (host, stem)] * 2)
                script("%s.get_%s" % (host, stem), "(null)")
                self.assertIsNone(getattr(obj, attr))
        del obj, first, second
        self.assertHandlesBack()

    def test_dotnet_exceptions_in_accessors(self):
        mht = email.MhtSaveOptions()
        fail_next(MHT_SAVE + ".get_SavedHeaders")
        with self.assertRaises(RuntimeError) as cm:
            mht.saved_headers
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(HEADERS + ".set_RenderedContactFields")
        with self.assertRaises(RuntimeError):
            mht.rendered_contact_fields = email.ContactFieldsSet.EVENTS
        self.assertEqual(mht.rendered_contact_fields, email.ContactFieldsSet.NONE)
        del mht
        self.assertHandlesBack()


class CastTests(BindingTestCase):
    def test_casts_wrap_as_the_type_called(self):
        msg = email.MsgLoadOptions()
        clear_call_log()
        result = email.LoadOptions._cast_to(msg)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), email.LoadOptions)
        self.assertEqual(call_log(), [LOAD + ".btp_CastTo(Kavrin.Email.MsgLoadOptions)"])
        self.assertEqual(email.EmlLoadOptions._cast_as(msg).status, 0)  # a sibling, not a subtype
        self.assertTrue(email.LoadOptions._is_assignable(msg))
        self.assertFalse(email.EmlLoadOptions._is_assignable(msg))
        clear_call_log()
        self.assertEqual((email.LoadOptions._cast_to(5).status, email.LoadOptions._cast_to(5).value), (0, None))
        self.assertFalse(email.LoadOptions._is_assignable(None))
        self.assertEqual((msg._cast_from(str).status, msg._cast_from(str).value), (0, None))
        self.assertEqual(call_log(), [])
        del msg, result
        self.assertHandlesBack()


# ---- enumerations ------------------------------------------------------------------------


ENUMS = [
    # name, base, interop class, members in order
    ("ContactFieldsSet", enum.IntFlag, "WrpCs_ContactF_79635F9C",
     [("NONE", 0), ("NAME_INFO", 1), ("PERSONAL_INFO", 2), ("PROFESSIONAL_INFO", 4), ("PHYSICAL_ADDRESSES", 8),
      ("TELEPHONES", 16), ("ELECTRONIC_ADDRESSES", 32), ("EVENTS", 64), ("OTHER_FIELDS", 128), ("ALL_EXISTING", 256)]),
    ("EmlValidationErrorType", enum.IntEnum, "WrpCs_EmlValid_5DD2146E",
     [("MESSAGE_STRUCTURE_ERROR", 0), ("EMAIL_ADDRESS_ERROR", 1), ("TRANSFER_ENCODING_ERROR", 2)]),
    ("FileCompatibilityMode", enum.IntFlag, "WrpCs_FileComp_C9674D76",
     [("NONE", 0), ("ALLOW_CR_ONLY", 1), ("PRESERVE_TNEF_ATTACHMENTS", 2)]),
    ("FileFormatType", enum.IntFlag, "WrpCs_FileForm_27D2A654",
     [("UNKNOWN", 0), ("MSG", 1), ("EML", 2), ("MHT", 3), ("EMLX", 4), ("ICS", 5), ("VCF", 6), ("OST", 7), ("PST", 8),
      ("TNEF", 9), ("MBOX", 10), ("OFT", 11), ("OLM", 12), ("TGZ", 13)]),
    ("HtmlFormatOptions", enum.IntFlag, "WrpCs_HtmlForm_DC8DEAAE",
     [("NONE", 0), ("WRITE_HEADER", 1), ("WRITE_COMPLETE_EMAIL_ADDRESS", 2), ("WRITE_COMPLETE_TO_EMAIL_ADDRESS", 4),
      ("WRITE_COMPLETE_FROM_EMAIL_ADDRESS", 8), ("WRITE_COMPLETE_CC_EMAIL_ADDRESS", 16),
      ("WRITE_COMPLETE_BCC_EMAIL_ADDRESS", 32), ("DISPLAY_AS_OUTLOOK", 64), ("RENDER_CALENDAR_EVENT", 128),
      ("RENDER_V_CARD_INFO", 256)]),
    ("MhtFormatOptions", enum.IntFlag, "WrpCs_MhtForma_3822A754",
     [("NONE", 0), ("WRITE_HEADER", 1), ("WRITE_OUTLINE_ATTACHMENTS", 2), ("WRITE_COMPLETE_EMAIL_ADDRESS", 4),
      ("NO_ENCODE_CHARACTERS", 8), ("HIDE_EXTRA_PRINT_HEADER", 16), ("WRITE_COMPLETE_TO_EMAIL_ADDRESS", 32),
      ("WRITE_COMPLETE_FROM_EMAIL_ADDRESS", 64), ("WRITE_COMPLETE_CC_EMAIL_ADDRESS", 128),
      ("WRITE_COMPLETE_BCC_EMAIL_ADDRESS", 256), ("RENDER_CALENDAR_EVENT", 512),
      ("SKIP_BYTE_ORDER_MARK_IN_BODY", 1024), ("RENDER_V_CARD_INFO", 2048), ("DISPLAY_AS_OUTLOOK", 4096),
      ("RENDER_TASK_FIELDS", 8192)]),
    ("ProgressEventType", enum.IntEnum, "WrpCs_Progress_13438B4E",
     [("MIME_STRUCTURE_CREATED", 0), ("MIME_PART_SAVED", 1), ("SAVED_TO_STREAM", 2)]),
    ("ResourceRenderingMode", enum.IntEnum, "WrpCs_Resource_C9045048",
     [("NONE", 0), ("EMBED_INTO_HTML", 1), ("SAVE_TO_FILE", 2), ("SUBSTITUTE_FROM_FILE", 3)]),
]


class EnumerationTests(BindingTestCase):
    def test_classes_members_and_builtins(self):
        for name, base, interop, members in ENUMS:
            with self.subTest(name):
                cls = getattr(email, name)
                self.assertIsInstance(cls, enum.EnumMeta)
                self.assertEqual(cls.__bases__, (base,))
                self.assertEqual((cls.__name__, cls.__module__), (name, "kavrin.email"))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
                own = vars(cls)
                self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", own)
                self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)
                # the built-ins reach the enumeration's own interop class
                clear_call_log()
                last_name, last_value = members[-1]
                self.assertIsNotNone(cls._type_of())
                self.assertIsNotNone(getattr(cls, last_name).get_type())
                self.assertEqual(call_log(), ["%s.btp_TypeOf()" % interop, "%s.btp_GetType(%d)" % (interop, last_value)])
                cast = getattr(cls, last_name)._cast_from(None)
                self.assertEqual((cast.status, cast.value), (0, None))

    def test_values_that_matter(self):
        self.assertIs(email.FileFormatType(3), email.FileFormatType.MHT)
        self.assertEqual(email.ContactFieldsSet.ALL_EXISTING, 256)
        self.assertNotEqual(email.HtmlFormatOptions.DISPLAY_AS_OUTLOOK, email.MhtFormatOptions.DISPLAY_AS_OUTLOOK)
        self.assertEqual((email.HtmlFormatOptions.DISPLAY_AS_OUTLOOK, email.MhtFormatOptions.DISPLAY_AS_OUTLOOK),
                         (64, 4096))


# ---- a fresh process with an interop entry missing ---------------------------------


class MissingEntryTests(unittest.TestCase):
    def test_a_base_host_makes_its_derived_types_unusable(self):
        save = NS + SAVE
        template = NS + TEMPLATE
        cases = expression_cases(self, "%s::getsa_DefaultHtml=%d;%s::getsa_TabField=%d"
                          % (save, REFUSED_STATUS, template, REFUSED_STATUS), [
            ("base", "email.SaveOptions.default_eml"),
            ("derived", "email.EmlSaveOptions(None)"),
            ("grandchild", "email.HtmlSaveOptions()"),
            ("sibling family", "email.EmlLoadOptions()"),
            ("static class", "email.MhtTemplateName.FROM"),
            ("static class type", "email.MhtTemplateName._type_of()"),
            ("fixed casts", "(email.MhtTemplateName._cast_to(None).status, email.MhtTemplateName._is_assignable(1))"),
            ("nested", "email.MhtTemplateName.Contact.EMAIL2"),
        ])
        save_error = MISSING % (save, "getsa_DefaultHtml", REFUSED_STATUS)
        template_error = "TypeError|%s|None" % (MISSING % (template, "getsa_TabField", REFUSED_STATUS))
        self.assertEqual(cases, {
            "base": "TypeError|%s|None" % save_error,
            "derived": "TypeError|%s|%s" % (REFERENCED, save_error),
            "grandchild": "TypeError|%s|%s" % (REFERENCED, save_error),
            "sibling family": "ok",
            "static class": template_error, "static class type": template_error,
            "fixed casts": "ok", "nested": "ok",  # the nested class has a host of its own
        })


if __name__ == "__main__":
    unittest.main()
