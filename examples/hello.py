"""Imports kavrin.email, which starts the .NET runtime in this process, and
uses what is bound so far: the version attributes, an address object held by
.NET, an enumeration, and an overload error."""
import kavrin.email as email

print("kavrin.email", email.VERSION, "(compatible down to %s)" % email._BACKWARD_COMPATIBILITY_THRESHOLD)
print("runtime core modules:", ", ".join(sorted(n for n in vars(email._wrpgen) if not n.startswith("__"))))

# The stand-in library keeps what is set, so this round-trips through .NET.
address = email.MailAddress("ann@example.org", "Ann Example")
address.display_name = "Ann"
address.address = "ann@example.org"
print("address held by .NET: %s <%s>" % (address.display_name, address.address))

print("enumeration:", repr(email.MailPriority.HIGH), "=", int(email.MailPriority.HIGH))

try:
    email.MailAddress(1.5)
except TypeError as error:
    print("no constructor attempt takes a float: %d attempts refused" % len(error.args[0]))
