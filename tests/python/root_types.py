"""Expected names of the bound root types, shared by the binding tests and
the stress run: interop class short names and HeaderType's statics."""

BUILD = "WrpCs_BuildVer_60E9EC68"
HEADER = "WrpCs_HeaderTy_E582A07E"

# the statics of HeaderType in declaration order: Python attribute, entry
HEADER_STATICS = [
    ("apparently_to", "getsa_ApparentlyTo"), ("approved_by", "getsa_ApprovedBy"), ("bcc", "getsa_Bcc"),
    ("cc", "getsa_CC"), ("disposition_notification_to", "getsa_DispositionNotificationTo"),
    ("return_receipt_to", "getsa_ReturnReceiptTo"), ("comments", "getsa_Comments"),
    ("content_type", "getsa_ContentType"), ("content_transfer_encoding", "getsa_ContentTransferEncoding"),
    ("date", "getsa_Date"), ("from_address", "getsa_From"), ("followup_to", "getsa_FollowupTo"),
    ("in_reply_to", "getsa_InReplyTo"), ("message_id", "getsa_MessageID"), ("mime_version", "getsa_MIMEVersion"),
    ("newsgroups", "getsa_Newsgroups"), ("received", "getsa_Received"), ("return_path", "getsa_ReturnPath"),
    ("sender", "getsa_Sender"), ("reply_to", "getsa_ReplyTo"), ("subject", "getsa_Subject"), ("to", "getsa_To"),
    ("references", "getsa_References"), ("x_mailer", "getsa_XMailer"),
    ("x_confirm_reading_to", "getsa_XConfirmReadingTo"), ("importance", "getsa_Importance"),
    ("sensitivity", "getsa_Sensitivity"),
]
