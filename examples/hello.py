"""Imports kavrin.email, which starts the .NET runtime in this process, and
builds a message as a Python program would: addresses, subject, bodies, an
attachment read from a BytesIO, an alternate view, headers, enumerations,
collections, an overload error, and saving to a stream with options.

The .NET library behind it here is the build's stand-in, which does no e-mail
work of its own. It keeps the values properties are set to, so every value
printed has made the round trip through .NET; a constructor's arguments reach
.NET but are not kept, which is why the subject and body are set again after
the constructor."""
import io

import kavrin.email as email

print("kavrin.email", email.VERSION, "(compatible down to %s)" % email._BACKWARD_COMPATIBILITY_THRESHOLD)
print("child modules:", ", ".join(sorted(n for n, v in vars(email).items() if type(v) is type(email))))

# ---- a message and its addresses ------------------------------------------------
message = email.MailMessage("ann@example.org", "bob@example.org", "Quarterly figures", "See the figures below.")
message.from_address = email.MailAddress("ann@example.org", "Ann Example")
message.from_address.display_name = "Ann"
message.to.append(email.MailAddress("bob@example.org", "Bob"))
message.to.extend([email.MailAddress("carol@example.org"), email.MailAddress("dan@example.org")])
message.cc.add("erin@example.org")
message.subject = "Quarterly figures"
message.body = "See the figures below."
message.html_body = "<p>See the <b>figures</b> below.</p>"
message.is_body_html = True

print("subject:", message.subject)
print("html body:", message.html_body)
print("from: %s" % message.from_address.display_name)
print("to: %d addresses, the first of type %s" % (len(message.to), type(message.to[0]).__name__))
for i, address in enumerate(message.to):
    print("  to[%d] is a %s" % (i, type(address).__name__))
print("slice of the list:", [type(a).__name__ for a in message.to[1:]])

# ---- an attachment, an alternate view, the headers --------------------------------------
report = io.BytesIO(b"quarter,revenue\nQ1,100\n")
attachment = email.Attachment(report, "figures.csv", "text/csv")
attachment.name = "figures.csv"
message.add_attachment(attachment)
message.attachments.append(attachment)
plain = email.AlternateView(io.BytesIO(b"See the figures below."), "text/plain")
message.alternate_views.append(plain)
message.headers.append("X-Report: quarterly")
print("attachments: %d, the first named %r" % (len(message.attachments), message.attachments[0].name))
print("alternate views:", [type(v).__name__ for v in message.alternate_views])
print("headers:", list(message.headers))

# ---- enumerations -------------------------------------------------------------------
message.priority = email.MailPriority.HIGH
message.delivery_notification_options = (email.DeliveryNotificationOptions.ON_FAILURE |
                                         email.DeliveryNotificationOptions.DELAY)
print("priority:", repr(message.priority))
print("notifications:", repr(message.delivery_notification_options))
print("body type:", repr(message.body_type))
try:
    message.priority = 1
except TypeError as error:
    print("a plain int is no MailPriority:", error)

# ---- overloads -------------------------------------------------------------------------
try:
    email.MailMessage("ann@example.org", email.MailAddress("bob@example.org"))
except TypeError as error:
    print("no constructor attempt takes a str and a MailAddress; the %d messages:" % len(error.args[0]))
    for text in error.args[0]:
        print("  -", text)

# ---- saving, and the message as an interface -------------------------------------------
out = io.BytesIO()
message.save(out)
message.save("quarterly.eml")
message.save(out, email.SaveOptions.default_eml)
print("saved with", type(email.SaveOptions.default_eml).__name__)
try:
    message.save(out, "eml")
except TypeError as error:
    print("save(stream, str) binds no attempt: %d messages" % len(error.args[0]))
view = email.IMessage._cast_as(message).value
print("as IMessage: %s, subject %r, to is a %s" % (type(view).__name__, view.subject, type(view.to).__name__))

with email.MailMessage() as scratch:
    print("a message used in a with statement:", type(scratch).__name__)
print("done")
