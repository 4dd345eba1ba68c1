"""The MAPI contact of kavrin.email.mapi: the contact item, its photo and
collection, its property sets with their address value types, and the
contact save options, through their generated bindings and the stand-in
interop classes (entries log "<interop class>.<entry>(<decoded arguments>)")."""
import unittest

import kavrin.email as email

from test_binding_root import CAST_METHODS, BindingTestCase, write_new

mapi = email.mapi
pi = email.personalinfo
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
COLLECTION = {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}
ITEM = {mapi.IMapiMessageItem, interop._IDisposableWrapper}

# Python base, interface markers
CLASSES = {
    "ContactSaveOptions": (None, None),
    "MapiContact": (mapi.MapiMessageItemBase, ITEM),
    "MapiContactCollection": (None, COLLECTION),
    "MapiContactElectronicAddress": (None, None),
    "MapiContactElectronicAddressPropertySet": (None, None),
    "MapiContactEventPropertySet": (None, None),
    "MapiContactNamePropertySet": (None, None),
    "MapiContactOtherPropertySet": (None, None),
    "MapiContactPersonalInfoPropertySet": (None, None),
    "MapiContactPhoto": (pi.ContactPhoto, None),
    "MapiContactPhysicalAddress": (None, None),
    "MapiContactPhysicalAddressPropertySet": (None, None),
    "MapiContactProfessionalPropertySet": (None, None),
    "MapiContactSaveOptions": (mapi.ContactSaveOptions, None),
    "MapiContactTelephonePropertySet": (None, None),
    "WebDavContactSaveOptions": (mapi.ContactSaveOptions, None),
}


class ModuleTests(BindingTestCase):
    def test_registration_order_bases_and_markers(self):
        names = [n for n in vars(mapi) if n in CLASSES]
        self.assertEqual(names, sorted(CLASSES))      # the ordinal order of the namespace's names
        for name, (base, markers) in CLASSES.items():
            cls = getattr(mapi, name)
            with self.subTest(name):
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email.mapi", name))
                self.assertEqual(cls.__bases__, (base or object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                for cast in CAST_METHODS:
                    self.assertIn(cast, own)
                if markers:
                    self.assertEqual(own["_additional_interfaces"], markers)
                    self.assertEqual(own["_implicit_interfaces"], markers)
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                obj = write_new("Kavrin.Email.Mapi." + name)
                self.assertIs(type(obj), cls)
        del obj
        self.assertHandlesBack()

    def test_photo_is_a_contact_photo(self):
        self.assertTrue(issubclass(mapi.MapiContactPhoto, pi.ContactPhoto))
        self.assertIsInstance(write_new("Kavrin.Email.Mapi.MapiContactPhoto"), pi.ContactPhoto)
        self.assertHandlesBack()


if __name__ == "__main__":
    unittest.main()
