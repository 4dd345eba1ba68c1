"""kavrin.email.clients.deliveryservice with its children mailgun and
sendgrid: the client factory, the options base and the client interface,
the Mailgun and SendGrid clients with their options and MailgunRegion,
through their generated bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import enum
import os
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     assert_enumerations, call_log, clean_env, clear_call_log, fail_next, marker_names, own_names,
                     refused_outcomes, run_python, script, write_new)

ds = email.clients.deliveryservice
mailgun, sendgrid = ds.mailgun, ds.sendgrid
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_DeliveryService."
FACTORY, OPTIONS, ICLIENT = "WrpCs_Delivery_0DC9D90A", "WrpCs_Delivery_60F029BC", "WrpCs_IDeliver_C830CBC1"
REGION, MG_CLIENT, MG_OPTIONS = "WrpCs_MailgunR_27BD5061", "WrpCs_MailgunC_3E756B4A", "WrpCs_MailgunC_B6C10F54"
SG_CLIENT, SG_OPTIONS = "WrpCs_SendGrid_6EB50334", "WrpCs_SendGrid_C6EA7304"
DOTNET = "Kavrin.Email.Clients.DeliveryService."
MG_NET, SG_NET = DOTNET + "Mailgun.MailgunClient", DOTNET + "SendGrid.SendGridClient"
UNREGISTERED = "Kavrin.WrpGen.Testing.UnregisteredDeliveryServiceClient"
R = mailgun.MailgunRegion
D = "_IDisposableWrapper"


class ModuleTests(Dispatch):
    def test_contents_in_order(self):
        self.assertEqual([n for n in vars(ds) if not n.startswith("__")], [
            "mailgun", "sendgrid", "DeliveryServiceClientFactory", "DeliveryServiceOptions", "IDeliveryServiceClient"])
        self.assertEqual([n for n in vars(mailgun) if not n.startswith("__")],
                         ["MailgunRegion", "MailgunClient", "MailgunClientOptions"])
        self.assertEqual([n for n in vars(sendgrid) if not n.startswith("__")],
                         ["SendGridClient", "SendGridClientOptions"])
        for module in (ds, mailgun, sendgrid):
            self.assertNotIn(module.__name__, sys.modules)

    def test_types_bases_and_markers(self):
        cases = [
            # type, Python base, interface markers (None: not set)
            (ds.DeliveryServiceClientFactory, object, None), (ds.DeliveryServiceOptions, object, None),
            (ds.IDeliveryServiceClient, object, [D]),
            (mailgun.MailgunClient, object, ["IDeliveryServiceClient", D]),
            (mailgun.MailgunClientOptions, ds.DeliveryServiceOptions, None),
            (sendgrid.SendGridClient, object, ["IDeliveryServiceClient", D]),
            (sendgrid.SendGridClientOptions, ds.DeliveryServiceOptions, None),
        ]
        for cls, base, markers in cases:
            with self.subTest(cls.__name__):
                own = vars(cls)
                self.assertEqual(cls.__bases__, (base,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertEqual(marker_names(cls), markers)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
        self.assertIs(next(iter(vars(mailgun.MailgunClient)["_implicit_interfaces"] - {
            email._wrpgen._interop._IDisposableWrapper})), ds.IDeliveryServiceClient)
        self.assertEqual(own_names(ds.DeliveryServiceClientFactory), ["get"] + CAST_METHODS)
        self.assertEqual(own_names(ds.DeliveryServiceOptions), CAST_METHODS + ["api_key"])
        for cls in (ds.IDeliveryServiceClient, mailgun.MailgunClient, sendgrid.SendGridClient):
            self.assertEqual(own_names(cls), ["__enter__", "__exit__"] + CAST_METHODS)
        self.assertEqual(own_names(mailgun.MailgunClientOptions), CAST_METHODS + ["region", "domain"])
        self.assertEqual(own_names(sendgrid.SendGridClientOptions), CAST_METHODS + ["sand_box_mode"])
        # the base type lives in the parent module only
        self.assertFalse(hasattr(mailgun, "DeliveryServiceOptions"))

    def test_registered_under_the_dotnet_names(self):
        for cls, name in ((ds.DeliveryServiceClientFactory, DOTNET + "DeliveryServiceClientFactory"),
                          (mailgun.MailgunClient, MG_NET), (mailgun.MailgunClientOptions, MG_NET + "Options"),
                          (sendgrid.SendGridClient, SG_NET), (sendgrid.SendGridClientOptions, SG_NET + "Options")):
            with self.subTest(name):
                obj = write_new(name)
                self.assertIs(type(obj), cls)
                del obj
        with self.assertRaises(TypeError) as cm:
            write_new(DOTNET + "Mailgun.MailgunRegion")
        self.assertEqual(str(cm.exception), "unknown wrapper type")
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (ds.DeliveryServiceOptions, ds.IDeliveryServiceClient):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])

    def test_mailgun_region(self):
        assert_enumerations(self, mailgun, [("MailgunRegion", enum.IntEnum, REGION, [("USA", 0), ("EU", 1)])])


class FactoryTests(Dispatch):
    def test_get_answers_by_the_run_time_type(self):
        F = ds.DeliveryServiceClientFactory
        options = mailgun.MailgunClientOptions()
        shown = "#" + MG_NET + "Options"
        cases = [(MG_NET, mailgun.MailgunClient), (SG_NET, sendgrid.SendGridClient),
                 (UNREGISTERED, ds.IDeliveryServiceClient)]
        for run_time, expected in cases:
            with self.subTest(run_time):
                script(FACTORY + ".call_000_Get", "new:" + run_time)
                clear_call_log()
                client = F.get(options)
                self.assertIs(type(client), expected)
                self.assertEqual(call_log(), [FACTORY + ".call_000_Get(%s)" % shown])
                if expected is not ds.IDeliveryServiceClient:
                    # the interface is a marker, not a Python base
                    self.assertNotIsInstance(client, ds.IDeliveryServiceClient)
                self.assertDisposes(client, run_time + ".Dispose()")
                del client
        # static: on an instance, by keyword, with None (a null options object)
        factory = F()
        self.assertCalls(factory.get, [
            ((), {"options": sendgrid.SendGridClientOptions()}, FACTORY + ".call_000_Get(#%sOptions)" % SG_NET),
            ((None,), {}, FACTORY + ".call_000_Get(null)")])
        self.assertIsNone(F.get(None))
        del options, factory
        self.assertHandlesBack()

    def test_get_refuses_other_objects(self):
        F = ds.DeliveryServiceClientFactory
        for value, name in ((mailgun.MailgunClient("d", "k", R.USA), mailgun.__name__ + ".MailgunClient"), ("o", "str"),
                            (1, "int")):
            clear_call_log()
            with self.assertRaises(TypeError) as cm:
                F.get(value)
            self.assertEqual(str(cm.exception), "can't build DeliveryServiceOptions value from '%s'" % name)
            # a wrapped object of another type is asked about; .NET says no
            self.assertEqual(call_log(), [OPTIONS + ".btp_IsAssignable(%s)" % MG_NET] if name.endswith("Client") else [])
        with self.assertRaises(TypeError):
            F.get()
        with self.assertRaises(TypeError):
            F("x")
        del value
        fail_next(FACTORY + ".call_000_Get")
        with self.assertRaises(RuntimeError) as cm:
            F.get(None)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertHandlesBack()


class ClientTests(Dispatch):
    def test_constructors(self):
        self.assertCalls(mailgun.MailgunClient, [
            (("d", "k", R.EU), {}, MG_CLIENT + ".ctor_000_MailgunClient('d','k',1)"),
            ((None, None, R.USA), {}, MG_CLIENT + ".ctor_000_MailgunClient(null,null,0)"),
            ((), {"domain_name": "d", "api_key": "k", "mail_gun_region": R.EU},
             MG_CLIENT + ".ctor_000_MailgunClient('d','k',1)")])
        self.assertCalls(sendgrid.SendGridClient, [
            (("k", True), {}, SG_CLIENT + ".ctor_000_SendGridClient('k',true)"),
            ((), {"api_key": None, "sand_box_mode": False}, SG_CLIENT + ".ctor_000_SendGridClient(null,false)")])
        # one form each: the converter's or the parser's own message, not a list
        for call, args, message in (
                (mailgun.MailgunClient, ("d", "k", 1), "can't build MailgunRegion value from 'int'"),
                (mailgun.MailgunClient, (1, "k", R.EU), "can't build String from 'int'"),
                (sendgrid.SendGridClient, ("k", 1), "can't build bool from 'int'")):
            clear_call_log()
            with self.assertRaises(TypeError) as cm:
                call(*args)
            self.assertEqual(cm.exception.args, (message,))
            self.assertEqual(call_log(), [])
        for call, args in ((mailgun.MailgunClient, ("d", "k")), (sendgrid.SendGridClient, ("k",)),
                           (mailgun.MailgunClientOptions, (1,))):
            with self.assertRaises(TypeError) as cm:
                call(*args)
            self.assertIsInstance(cm.exception.args[0], str)
        fail_next(SG_CLIENT + ".ctor_000_SendGridClient")
        with self.assertRaises(RuntimeError):
            sendgrid.SendGridClient("k", True)
        self.assertHandlesBack()

    def test_options_properties(self):
        mg, sg = mailgun.MailgunClientOptions(), sendgrid.SendGridClientOptions()
        clear_call_log()
        mg.api_key = "key"
        sg.api_key = None
        mg.domain = "example.org"
        mg.region = R.EU
        sg.sand_box_mode = True
        self.assertEqual((mg.api_key, sg.api_key, mg.domain, mg.region, sg.sand_box_mode),
                         ("key", None, "example.org", R.EU, True))
        self.assertIs(type(mg.region), R)
        # api_key reaches the base's host with the derived object's handle
        self.assertEqual(call_log(), [
            OPTIONS + ".set_ApiKey('key')", OPTIONS + ".set_ApiKey(null)", MG_OPTIONS + ".set_Domain('example.org')",
            MG_OPTIONS + ".set_Region(1)", SG_OPTIONS + ".set_SandBoxMode(true)", OPTIONS + ".get_ApiKey()",
            OPTIONS + ".get_ApiKey()", MG_OPTIONS + ".get_Domain()", MG_OPTIONS + ".get_Region()",
            SG_OPTIONS + ".get_SandBoxMode()", MG_OPTIONS + ".get_Region()"])
        script(MG_OPTIONS + ".get_Region", "1")
        self.assertIs(mg.region, R.EU)
        clear_call_log()
        for obj, attr, value, message in (
                (mg, "region", None, "can't build MailgunRegion value from 'NoneType'"),
                (mg, "region", 0, "can't build MailgunRegion value from 'int'"),
                (mg, "domain", 1, "can't build String from 'int'"),
                (sg, "sand_box_mode", 1, "can't build bool from 'int'"),
                (sg, "api_key", b"k", "can't build String from 'bytes'")):
            with self.subTest(attr=attr, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, attr, value)
                self.assertEqual(str(cm.exception), message)
        for obj, attr in ((mg, "region"), (mg, "domain"), (mg, "api_key"), (sg, "sand_box_mode")):
            with self.assertRaises((TypeError, AttributeError)):
                delattr(obj, attr)
        self.assertEqual(call_log(), [])
        self.assertEqual((mg.region, mg.domain), (R.EU, "example.org"))
        del mg, sg, obj
        self.assertHandlesBack()

    def test_casts(self):
        client = mailgun.MailgunClient("d", "k", R.USA)
        result = ds.IDeliveryServiceClient._cast_as(client)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), ds.IDeliveryServiceClient)
        self.assertFixedReinterpret([ds.IDeliveryServiceClient], client)
        self.assertIs(ds.IDeliveryServiceClient._is_assignable(client), True)
        self.assertIs(ds.IDeliveryServiceClient._is_assignable(mailgun.MailgunClientOptions()), False)
        self.assertIs(ds.DeliveryServiceOptions._is_assignable(mailgun.MailgunClientOptions()), True)
        self.assertEqual((client._cast_from(1).status, client._cast_from(1).value), (0, None))
        options = ds.DeliveryServiceOptions._cast_to(mailgun.MailgunClientOptions()).value
        self.assertIs(type(options), ds.DeliveryServiceOptions)
        # the base wrapper reaches the same .NET object; get accepts it
        self.assertCalls(ds.DeliveryServiceClientFactory.get, [
            ((options,), {}, FACTORY + ".call_000_Get(#%sOptions)" % MG_NET)])
        del client, result, options
        self.assertHandlesBack()


# ---- unusable hosts, in a fresh process ------------------------------------------------------

M = "c.deliveryservice.mailgun."
CASES = """[
        ("mailgun client", lambda: %(m)sMailgunClient("d", "k", %(m)sMailgunRegion.EU)),
        ("sendgrid client", lambda: c.deliveryservice.sendgrid.SendGridClient("k", True)),
        ("mailgun options", lambda: %(m)sMailgunClientOptions()),
        ("factory get", lambda: c.deliveryservice.DeliveryServiceClientFactory.get(None)),
        ("interface cast", lambda: c.deliveryservice.IDeliveryServiceClient._type_of()),
        ("region builtin", lambda: %(m)sMailgunRegion._type_of()),
        ("region converter", lambda: %(m)sMailgunClient("d", "k", %(m)sMailgunRegion.USA)),
        ]""" % {"m": M}

# the factory answers an object of a given .NET class; the handle count
# after the call that fails (a wrapper that cannot be made frees the handle)
GET_SCRIPT = r"""
import gc, sys
sys.path.insert(0, %r)
import kavrin.email as email
import kavrin._probe as probe
from support import clean_env, run_python, script
F = email.clients.deliveryservice.DeliveryServiceClientFactory
before = probe.live_handles()
script(%r, "new:" + %r)
try:
    F.get(None)
except TypeError as e:
    print("RAISED", e)
gc.collect()
print("HANDLES", probe.live_handles() - before)
"""


class RefusedEntryTests(unittest.TestCase):
    def run_case(self, refused):
        refuse = ";".join("%s%s::%s=%d" % (NS, cls, entry, REFUSED_STATUS) for cls, entry in refused)
        return refused_outcomes(self, CASES, refuse)

    def test_an_unusable_client_host_fails_get_and_frees_the_object(self):
        refused = NS + "WrpNs_Mailgun." + MG_CLIENT
        mg = MISSING % (refused, "btp_IsAssignable", REFUSED_STATUS)
        cases = self.run_case([("WrpNs_Mailgun." + MG_CLIENT, "btp_IsAssignable")])
        self.assertEqual(cases["mailgun client"], "TypeError|%s|None" % mg)
        self.assertEqual((cases["sendgrid client"], cases["interface cast"]), ("ok", "ok"))
        # a Mailgun client from the factory: no fall-back to the interface, the handle freed
        code = GET_SCRIPT % (os.path.dirname(os.path.abspath(__file__)), FACTORY + ".call_000_Get", MG_NET)
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_REFUSE="%s::btp_IsAssignable=%d" % (
            refused, REFUSED_STATUS)))
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.splitlines(), ["RAISED " + mg, "HANDLES 0"])

    def test_an_unusable_interface_or_options_base(self):
        iface = MISSING % (NS + ICLIENT, "btp_TypeOf", REFUSED_STATUS)
        cases = self.run_case([(ICLIENT, "btp_TypeOf")])
        self.assertEqual(cases["interface cast"], "TypeError|%s|None" % iface)
        self.assertEqual((cases["mailgun client"], cases["sendgrid client"], cases["factory get"]), ("ok",) * 3)
        options = MISSING % (NS + OPTIONS, "set_ApiKey", REFUSED_STATUS)
        cases = self.run_case([(OPTIONS, "set_ApiKey")])
        self.assertEqual(cases["mailgun options"], "TypeError|%s|%s" % (REFERENCED, options))
        self.assertEqual(cases["factory get"], "ok")

    def test_an_unusable_enumeration_host(self):
        region = MISSING % (NS + "WrpNs_Mailgun." + REGION, "btp_GetType", REFUSED_STATUS)
        cases = self.run_case([("WrpNs_Mailgun." + REGION, "btp_GetType")])
        self.assertEqual(cases["region builtin"], "TypeError|%s|None" % region)
        self.assertEqual(cases["region converter"], "ok")


if __name__ == "__main__":
    unittest.main()
