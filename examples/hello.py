"""Imports kavrin.email, which starts the .NET runtime in this process, and
shows the module's version attributes."""
import kavrin.email as email

print("kavrin.email", email.VERSION, "(compatible down to %s)" % email._BACKWARD_COMPATIBILITY_THRESHOLD)
print("runtime core modules:", ", ".join(sorted(n for n in vars(email._wrpgen) if not n.startswith("__"))))
