"""The naming rule of Python member, keyword and static names."""
import unittest

from support import description


class NamingRuleTests(unittest.TestCase):
    def test_rule(self):
        cases = [
            ("P1Sender", False, "p1_sender"), ("ClientIPAddress", False, "client_ip_address"),
            ("Default15MinReminder", False, "default_15_min_reminder"), ("Email1", False, "email1"),
            ("UserField1", False, "user_field1"), ("Sha256", False, "sha256"),
            ("FromiCalendar", False, "fromi_calendar"), ("Email1AddressType", True, "EMAIL_1_ADDRESS_TYPE"),
            ("From", False, "from_address"), ("Or", False, "either"), ("From", True, "FROM"),
            ("Import", False, "import"),  # a keyword: the member names itself ("as")
            ("PR_7BIT_DISPLAY_NAME", True, "PR_7_BIT_DISPLAY_NAME"),  # a per-class rule names these
        ]
        for dotnet, upper, expected in cases:
            with self.subTest(dotnet=dotnet, upper=upper):
                self.assertEqual(description.snake_case(dotnet, upper), expected)

    def test_interop_class_rule(self):
        self.assertEqual(description.interop_class_name("Kavrin.Email.MailMessage", "MailMessage", "B80952C0"),
                         "WrpNs_Kavrin.WrpNs_Email.WrpCs_MailMess_B80952C0")
        # a nested type's class sits in the namespace of its enclosing type
        self.assertEqual(description.interop_class_name("Kavrin.Email.Mime.MediaTypeNames+Text", "Text", "16366DC7"),
                         "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mime.WrpCs_Text_16366DC7")


if __name__ == "__main__":
    unittest.main()
