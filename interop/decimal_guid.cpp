/*
 * Converts decimals and GUIDs between Python objects and fixed .NET layouts: four 32-bit words for
 * a decimal, 16 bytes for a GUID. A Python decimal becomes sign, digits and exponent; the digits
 * are trimmed to what 96 bits and 28 decimal places can hold, then accumulated in groups and
 * written to the record. The way back divides the mantissa into digits and calls the Python
 * constructor with them. The converters that return a status give 1 for success and 0 with a
 * Python error set. The callbacks registered at the end wrap the converters, and the readers also
 * hold their argument meanwhile.
 */
#include "interop/decimal_guid.h"

#include <cstring>

#include "interop/identifiers.h"
#include "interop/lent.h"
#include "interop/siblings.h"
#include "interop/static_callbacks.h"

namespace {

// A 96-bit mantissa times 10^9 stays below 2^126, so one step of accumulation can be computed here
// first and checked against the 96-bit limit afterwards.
typedef unsigned __int128 u128;

// 79228162514264337593543950335, about 7.9E28: each 28-digit number fits, but a 29-digit one may
// not.
constexpr u128 kMax96 = (static_cast<u128>(1) << 96) - 1;
// Most significant digits a 96-bit mantissa can hold, and most decimal places.
constexpr int64_t kMaxDigits = 29;
constexpr int64_t kMaxScale = 28;
// Exponents are clamped to this magnitude: far beyond any digit count, so
// the clamp changes no result, and safe to add digit counts to.
constexpr int64_t kExponentLimit = static_cast<int64_t>(1) << 62;

const char kDecimalOverflow[] = "value too large for .Net decimal";
const char kBadDigits[] = "coefficient must be a tuple of digits";

// The digit at `index` of a fast sequence: 0 to 9, or -1 with ValueError.
int read_digit(PyObject* digits, Py_ssize_t index)
{
    // The item is borrowed from the sequence, so it is not released here.
    PyObject* item = PySequence_Fast_GET_ITEM(digits, index);
    // The type check comes first because PyLong_AsLong would otherwise call __index__ on a foreign
    // object and run Python code while borrowed items are in use.
    const long value = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
    if (value < 0 || value > 9) {
        // An int too large for a long leaves an OverflowError pending; it is dropped so that each
        // bad digit reports the same ValueError.
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, kBadDigits);
        return -1;
    }
    return static_cast<int>(value);
}

// Feeds digits[first, first + count) of a fast sequence to the builder, in
// groups of 9 from the most significant. false with an error set when a
// digit is invalid.
bool feed_digits(DecimalArgOutBuilder& out, PyObject* digits, Py_ssize_t first, Py_ssize_t count)
{
    for (Py_ssize_t done = 0; done < count;) {
        // Nine digits are at most 999999999, which fits the 32-bit group. The short group comes
        // last: 29 digits are fed as 9, 9, 9 and 2.
        const Py_ssize_t step = count - done < 9 ? count - done : 9;
        const int64_t group = get_mantissa_group(digits, first + done, first + done + step);
        if (group < 0) return false;
        out.accept_decimal_mantissa(static_cast<uint32_t>(group), static_cast<int32_t>(step));
        done += step;
    }
    return true;
}

// The conversion of sign, digits (a fast sequence) and exponent.
int convert_decimal_parts(int32_t sign, PyObject* digits, int64_t exponent, uint32_t* record)
{
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(digits);
    // Leading zeros carry no value; skip them (keeping one digit).
    Py_ssize_t first = 0;
    // The loop stops before the last digit, so a coefficient of zeros keeps one zero, and an empty
    // one gives n = 0 and ends as the value zero.
    for (; first + 1 < size; ++first) {
        const int d = read_digit(digits, first);
        if (d < 0) return 0;
        if (d != 0) break;
    }
    const int64_t n = size - first;

    // More than 29 integer digits can never fit.
    if (n >= 2 && n + exponent > kMaxDigits) {
        // The first digit is not zero here, so the value is at least 10^29, above the 96-bit
        // maximum. A single digit is left to the builder, because it may be zero, and zero fits
        // with any exponent.
        PyErr_SetString(PyExc_OverflowError, kDecimalOverflow);
        return 0;
    }

    // kept: digits that stay in the mantissa (-1: none, not even a rounding
    // digit); the digit after them, when there is one, decides the rounding.
    int64_t kept = n;
    int64_t exp = exponent;
    if (exp < -kMaxScale) {
        // Digits beyond 28 decimal places are cut. For 12345E-30, dropped is 2, kept is 3 and exp
        // becomes -28; the digits 1234 are fed and round to 123.
        const int64_t dropped = -kMaxScale - exp;
        exp = -kMaxScale;
        // When dropped equals n, kept is 0 and the first digit still rounds: 6E-29 becomes 1E-28.
        // With one more place, as in 6E-30, nothing is fed and the result is zero.
        kept = dropped > n ? -1 : n - dropped;
    }
    if (kept > kMaxDigits) {
        // Each digit cut from the end raises the exponent by one: 31 digits with exp -10 become 29
        // digits with exp -8. The sum kept + exp stays the same, so exp cannot rise above 0 here.
        exp += kept - kMaxDigits;
        kept = kMaxDigits;
    }

    // Each pass starts again from the original digits with a fresh builder, so a shorter mantissa
    // is rounded once and not from an already rounded one. A second pass is enough: 28 digits,
    // even rounded up to 10^28, fit 96 bits.
    for (;;) {
        DecimalArgOutBuilder out(record);
        const bool rounding = kept >= 0 && kept < n;
        // The rounding position counts the rounding digit too, hence kept + 1; -1 turns rounding
        // off.
        out.begin_accept_decimal(sign, exp, rounding ? static_cast<int32_t>(kept + 1) : -1);
        if (kept >= 0 && !feed_digits(out, digits, first, kept + (rounding ? 1 : 0))) return 0;
        // 29 digits beyond 96 bits with decimal places left: one place less.
        if (out.is_overflow() && exp < 0 && kept >= 1) {
            --kept;
            ++exp;
            continue;
        }
        if (!out.end_accept_decimal()) {
            PyErr_SetString(PyExc_OverflowError, kDecimalOverflow);
            return 0;
        }
        return 1;
    }
}

}  // namespace

// ---- TenPow ---------------------------------------------------------------

uint64_t TenPow::pow(int exponent)
{
    // Square and multiply: for 9 (binary 1001) the result takes 10 and then 10^8, giving 10^9. The
    // exponent must be 0 to 19, since 10^20 does not fit 64 bits.
    uint64_t result = 1, base = 10;
    for (unsigned e = static_cast<unsigned>(exponent); e; e >>= 1) {
        if (e & 1) result *= base;
        base *= base;
    }
    return result;
}

// ---- DecimalArgInBuilder ----------------------------------------------------

DecimalArgInBuilder::DecimalArgInBuilder(uint32_t* record) : m_record(record) { assign(); }

void DecimalArgInBuilder::assign()
{
    // Works in place: the three mantissa words are divided down to zero, so the caller must pass a
    // record it can lose. The fourth word is only read.
    uint32_t* r = m_record;
    m_count = 0;
    // Each turn is a long division of the 96-bit number by 10, from the high word down, with the
    // remainder carried into the next word. The final remainder is the lowest digit, so the digits
    // come out in reverse and are swapped below.
    while ((r[0] | r[1] | r[2]) && m_count < 29) {
        uint64_t rem = 0;
        for (int word = 2; word >= 0; --word) {
            const uint64_t cur = (rem << 32) | r[word];
            r[word] = static_cast<uint32_t>(cur / 10);
            rem = cur % 10;
        }
        m_digits[m_count++] = static_cast<uint8_t>(rem);
    }
    // Zero never enters the loop, yet it needs one digit to form a valid coefficient.
    if (m_count == 0) m_digits[m_count++] = 0;
    for (int i = 0, j = m_count - 1; i < j; ++i, --j) {
        const uint8_t t = m_digits[i];
        m_digits[i] = m_digits[j];
        m_digits[j] = t;
    }
    // m_exponent holds the number of decimal places as a count of 0 or more. 12.5 has mantissa 125
    // and 1 here, and the caller negates it for Python.
    m_exponent = static_cast<int32_t>((r[3] >> 16) & 0xFF);
    m_sign = static_cast<int32_t>(r[3] >> 31);
}

// ---- DecimalArgOutBuilder ---------------------------------------------------

DecimalArgOutBuilder::DecimalArgOutBuilder(uint32_t* record)
    : m_record(record), m_mantissa(0), m_overflow(0), m_rounding_position(-1), m_exponent(0), m_sign(0),
      m_accepted(0)
{
    // The record stays zero until a value is accepted, so a refused number leaves no partial
    // result.
    memset(m_record, 0, 4 * sizeof(uint32_t));
}

void DecimalArgOutBuilder::begin_accept_decimal(int32_t sign, int64_t exponent, int32_t rounding_position)
{
    m_sign = sign ? 1 : 0;
    m_exponent = exponent;
    m_rounding_position = rounding_position;
    m_accepted = 0;
    m_mantissa = 0;
    m_overflow = 0;
}

void DecimalArgOutBuilder::imul_and_add(uint64_t multiplier, uint64_t addend)
{
    // Overflow is sticky: once it is set the mantissa is no longer meaningful, and later digits
    // are ignored until the next begin_accept_decimal.
    if (m_overflow) return;
    const u128 all = ~static_cast<u128>(0);
    // Tests for a wrap of the 128-bit product before computing it; a wrapped value could otherwise
    // look small enough to pass the 96-bit test below.
    if (multiplier && m_mantissa > (all - addend) / multiplier) {
        m_overflow = 1;
        return;
    }
    m_mantissa = m_mantissa * multiplier + addend;
    if (m_mantissa > kMax96) m_overflow = 1;
}

void DecimalArgOutBuilder::round_last(uint64_t* value, uint64_t limit)
{
    // Drops the last digit of the group. The limit is 10 to the number of digits that remain, so
    // reaching it means a carry: 999999996 gives 99999999, rounds to 100000000, adds 1 to the
    // mantissa and leaves 0 for the group.
    uint64_t q = *value / 10;
    const uint64_t r = *value % 10;
    if (r > 5 || (r == 5 && (q & 1))) ++q;
    if (q == limit) {
        // the carry moves into the digits already accepted
        imul_and_add(1, 1);
        q = 0;
    }
    *value = q;
}

void DecimalArgOutBuilder::accept_decimal_mantissa(uint32_t group, int32_t count)
{
    // The group that reaches the rounding position must end exactly there, because its last digit
    // is the one rounded away. It therefore adds only count - 1 digits: 1234 with position 4 adds
    // 123 and scales by 10^3.
    if (m_rounding_position > 0 && m_accepted + count >= m_rounding_position) {
        uint64_t value = group;
        round_last(&value, TenPow::pow(count - 1));
        imul_and_add(TenPow::pow(count - 1), value);
    } else {
        imul_and_add(TenPow::pow(count), group);
    }
    m_accepted += count;
}

bool DecimalArgOutBuilder::is_overflow_estimated(uint32_t last_two_digits) const
{
    // Tells whether appending two more digits would pass the 96-bit maximum, without doing the
    // multiplication. The maximum ends in 35, hence the comparison when the mantissa equals the
    // limit.
    const u128 limit = kMax96 / 100;  // 0x28F5C28F5C28F5C28F5C28F
    return m_mantissa > limit || (m_mantissa == limit && last_two_digits > 35);
}

void DecimalArgOutBuilder::move_exponent_to_mantissa()
{
    // Beyond 28 no non-zero mantissa fits: refused at once, whatever the size.
    if (m_exponent > kMaxScale) {
        // 10^29 is already above 2^96. Refusing here also keeps the loop below from being driven
        // by a huge exponent.
        if (m_mantissa) m_overflow = 1;
    }
    // Multiplies the trailing zeros in, nine at a time, because the record can store decimal
    // places but no positive exponent. An exponent of 20 takes steps of 9, 9 and 2.
    while (m_exponent > 0 && !m_overflow && m_mantissa) {
        const int64_t step = m_exponent < 9 ? m_exponent : 9;
        imul_and_add(TenPow::pow(static_cast<int>(step)), 0);
        m_exponent -= step;
    }
    m_exponent = 0;
}

bool DecimalArgOutBuilder::end_accept_decimal()
{
    if (m_overflow || m_exponent < -kMaxScale) return false;
    // Tested before the positive exponent is applied, so zero with any large exponent succeeds.
    // Its sign and decimal places are not kept: -0.00 becomes four zero words.
    if (m_mantissa == 0) {
        memset(m_record, 0, 4 * sizeof(uint32_t));
        return true;
    }
    if (m_exponent > 0) {
        move_exponent_to_mantissa();
        if (m_overflow) return false;
    }
    m_record[0] = static_cast<uint32_t>(m_mantissa);
    m_record[1] = static_cast<uint32_t>(m_mantissa >> 32);
    m_record[2] = static_cast<uint32_t>(m_mantissa >> 64);
    // The exponent is 0 to -28 here, so its negation fits bits 16 to 23; the sign takes bit 31.
    // For -12.5 the word is 0x80010000.
    m_record[3] = (static_cast<uint32_t>(-m_exponent) << 16) | (static_cast<uint32_t>(m_sign) << 31);
    return true;
}

bool DecimalArgOutBuilder::accept_long(uint64_t value, int32_t sign)
{
    // Takes the magnitude and the sign apart and writes the record directly, without the
    // accumulated state. 64 bits always fit the mantissa, so this cannot fail.
    m_record[0] = static_cast<uint32_t>(value);
    m_record[1] = static_cast<uint32_t>(value >> 32);
    m_record[2] = 0;
    m_record[3] = sign ? 0x80000000u : 0;
    return true;
}

int DecimalArgOutBuilder::accept_double(double value)
{
    // Returns -1 for NaN, 1 when the magnitude is 2^96 or more (infinities included) and 0 on
    // success. NaN needs its own test, as it compares false with both limits.
    if (value != value) return -1;
    const double limit = 79228162514264337593543950336.0;  // 2^96
    if (value >= limit || value <= -limit) return 1;
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    m_record[0] = static_cast<uint32_t>(bits);
    m_record[1] = static_cast<uint32_t>(bits >> 32);
    m_record[2] = 0;
    // The first two words hold the raw bits of the double, not a decimal mantissa. The 1 marks
    // this form; the other accept paths set only bits 16 and up in this word.
    m_record[3] = 1;
    return 0;
}

// ---- Python decimals ----------------------------------------------------------

bool is_non_convertable_py_decimal(PyObject* exponent, const char* type_name)
{
    // A finite decimal has an int exponent. Python's decimal module puts a letter there for
    // infinity (F) and for quiet and signalling NaN (n, N). A true result means that an error is
    // set.
    if (PyLong_Check(exponent)) return false;
    if (PyUnicode_Check(exponent)) {
        if (PyUnicode_CompareWithASCIIString(exponent, "F") == 0)
            PyErr_Format(PyExc_OverflowError, "value too large for .Net '%s'", type_name);
        else if (PyUnicode_CompareWithASCIIString(exponent, "n") == 0 ||
                 PyUnicode_CompareWithASCIIString(exponent, "N") == 0)
            PyErr_SetString(PyExc_OverflowError, "value is not a number");
        else
            PyErr_Format(PyExc_TypeError, "can't build '%s' from exponent value '%U'", type_name, exponent);
        return true;
    }
    PyErr_Format(PyExc_TypeError, "unknown exponent type '%s'", Py_TYPE(exponent)->tp_name);
    return true;
}

int64_t get_mantissa_group(PyObject* digits, Py_ssize_t first, Py_ssize_t end)
{
    // The range is half open, and the digits must be few enough for 64 bits; feed_digits passes at
    // most nine. Valid groups are never negative, which leaves -1 free for the error.
    int64_t value = 0;
    for (Py_ssize_t i = first; i < end; ++i) {
        const int d = read_digit(digits, i);
        if (d < 0) return -1;
        value = value * 10 + d;
    }
    return value;
}

int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, uint32_t* record)
{
    memset(record, 0, 4 * sizeof(uint32_t));
    if (!PyWrpIdDecimal_Exponent || !PyWrpIdDecimal_Sign || !PyWrpIdDecimal_Digits) return PyErr_NoMemory(), 0;
    PyObject* exp_obj = PyObject_GetAttr(tuple, PyWrpIdDecimal_Exponent);
    if (!exp_obj) return 0;
    if (is_non_convertable_py_decimal(exp_obj, "Decimal")) {
        Py_DECREF(exp_obj);
        return 0;
    }
    int overflow = 0;
    long long exponent = PyLong_AsLongLongAndOverflow(exp_obj, &overflow);
    Py_DECREF(exp_obj);
    // -1 is also a valid exponent, as in 0.5, so only a pending error means failure. An exponent
    // beyond 64 bits sets the overflow flag without an error and is clamped next.
    if (exponent == -1 && PyErr_Occurred()) return 0;
    if (overflow) exponent = overflow > 0 ? kExponentLimit : -kExponentLimit;
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    if (exponent < -kExponentLimit) exponent = -kExponentLimit;

    PyObject* sign_obj = PyObject_GetAttr(tuple, PyWrpIdDecimal_Sign);
    if (!sign_obj) return 0;
    const long sign = PyLong_Check(sign_obj) ? PyLong_AsLong(sign_obj) : -1;
    Py_DECREF(sign_obj);
    if (sign != 0 && sign != 1) {
        PyErr_Clear();
        PyErr_SetString(PyExc_ValueError, "sign must be an integer with the value 0 or 1");
        return 0;
    }

    PyObject* digits_obj = PyObject_GetAttr(tuple, PyWrpIdDecimal_Digits);
    if (!digits_obj) return 0;
    // A list or tuple comes back as itself with a new reference, another iterable as a new list.
    // Either way the result keeps the digits alive after digits_obj is released.
    PyObject* digits = PySequence_Fast(digits_obj, kBadDigits);
    Py_DECREF(digits_obj);
    if (!digits) return 0;
    const int result = convert_decimal_parts(static_cast<int32_t>(sign), digits, exponent, record);
    Py_DECREF(digits);
    if (!result) memset(record, 0, 4 * sizeof(uint32_t));
    return result;
}

// The readers' values are ones that .NET holds borrowed (a list item, say):
// the Python code they run (as_tuple, a property) may drop every other
// reference, and with them the list .NET is reading, so each reader holds
// its value meanwhile and fails when its own reference is left the last one.
int fn_read_py_decimal_tuple(PyObject* tuple, uint32_t* record)
{
    PyShLent lent(tuple, "value");
    return lent.status(fn_conv_py_decimal_tuple_to_clr_decimal(tuple, record), 0);
}

int fn_conv_py_decimal_obj_to_clr_decimal(PyObject* obj, uint32_t* record)
{
    memset(record, 0, 4 * sizeof(uint32_t));
    if (!PyWrpIdDecimal_AsTuple) return PyErr_NoMemory(), 0;
    PyObject* tuple = PyObject_CallMethodObjArgs(obj, PyWrpIdDecimal_AsTuple, nullptr);
    if (!tuple) return 0;
    // The tuple is released only after the conversion, which reads its attributes.
    const int result = fn_conv_py_decimal_tuple_to_clr_decimal(tuple, record);
    Py_DECREF(tuple);
    return result;
}

// 1 when `obj` is an instance of decimal.<name>, 0 when not, -1 with an error.
static int is_decimal_instance(PyObject* obj, PyObject* name)
{
    PyObject* type = PyShImport_ImportType("decimal", name);
    if (!type) return -1;
    const int result = PyObject_IsInstance(obj, type);
    Py_DECREF(type);
    return result;
}

int fn_conv_py_decimal_to_clr_decimal(PyObject* obj, uint32_t* record)
{
    // A DecimalTuple already has the three parts and is converted directly; a Decimal must first
    // be asked for them through as_tuple. Subclasses of both are accepted.
    int is = is_decimal_instance(obj, PyWrpIdTypeName_DecimalTuple);
    if (is < 0) return 0;
    if (is) return fn_conv_py_decimal_tuple_to_clr_decimal(obj, record);
    is = is_decimal_instance(obj, PyWrpIdTypeName_Decimal);
    if (is < 0) return 0;
    if (is) return fn_conv_py_decimal_obj_to_clr_decimal(obj, record);
    PyErr_Format(PyExc_TypeError, "can't build Decimal from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

int fn_read_py_decimal(PyObject* obj, uint32_t* record)
{
    PyShLent lent(obj, "value");
    return lent.status(fn_conv_py_decimal_to_clr_decimal(obj, record), 0);
}

PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t* record)
{
    // Taking the digits apart destroys the mantissa words, so the caller's const record is copied
    // first.
    uint32_t copy[4];
    memcpy(copy, record, sizeof copy);
    DecimalArgInBuilder in(copy);

    PyObject* digits = PyTuple_New(in.mantissa_length());
    if (!digits) return nullptr;
    for (int32_t i = 0; i < in.mantissa_length(); ++i) {
        PyObject* d = PyLong_FromLong(in.mantissa_cbegin()[i]);
        if (!d) {
            Py_DECREF(digits);
            return nullptr;
        }
        PyTuple_SET_ITEM(digits, i, d);
    }
    // The N format hands the digits reference over to Py_BuildValue, so digits must not be
    // released after this line. 12.5 becomes (0, (1, 2, 5), -1).
    PyObject* parts = Py_BuildValue("(iNi)", in.sign(), digits, -in.exponent());
    if (!parts) return nullptr;
    PyObject* type = PyShImport_ImportType("decimal", PyWrpIdTypeName_Decimal);
    // Decimal built from such a tuple keeps all the digits, whatever the precision of the current
    // context, so 29 digits survive.
    PyObject* result = type ? PyObject_CallFunctionObjArgs(type, parts, nullptr) : nullptr;
    Py_XDECREF(type);
    Py_DECREF(parts);
    return result;
}

PyObject* fn_write_py_decimal(const uint32_t* record) { return fn_conv_clr_decimal_to_py_decimal(record); }

// ---- GUID -----------------------------------------------------------------------

int fn_conv_py_uuid_to_clr_guid_value(PyObject* uuid, uint8_t* guid)
{
    memset(guid, 0, 16);
    if (!PyWrpIdUuid_BytesLe) return PyErr_NoMemory(), 0;
    PyObject* bytes = PyObject_GetAttr(uuid, PyWrpIdUuid_BytesLe);
    if (!bytes) return 0;
    int result = 0;
    if (!PyBytes_Check(bytes))
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(uuid)->tp_name);
    else if (PyBytes_GET_SIZE(bytes) != 16)
        PyErr_SetString(PyExc_ValueError, "bytes_le of a UUID must be 16 bytes long");
    else {
        // bytes_le stores the first three UUID fields little-endian, as a .NET Guid does in
        // memory, so the bytes are copied without swapping.
        memcpy(guid, PyBytes_AS_STRING(bytes), 16);
        result = 1;
    }
    Py_DECREF(bytes);
    return result;
}

void fn_read_py_guid(PyObject* uuid, uint8_t* guid)
{
    // no status: a failure is the error left pending
    PyShLent lent(uuid, "value");
    // A failed conversion has already zeroed the GUID. When the value is not kept, the finished
    // result is cleared as well, so an error never comes with a usable GUID.
    if (fn_conv_py_uuid_to_clr_guid_value(uuid, guid) && !lent.kept()) memset(guid, 0, 16);
}

namespace {

// uuid.UUID, kept while uuid is loaded.
PyShKeptType g_uuid_type{"uuid", &PyWrpIdModule_Uuid, &PyWrpIdTypeName_Uuid};

}  // namespace

int fn_conv_py_uuid_to_clr_guid(PyObject* obj, uint8_t* guid)
{
    // The kept type is not released here, unlike the types that is_decimal_instance gets from
    // PyShImport_ImportType.
    PyObject* type = PyShKeptType_Get(g_uuid_type);
    if (!type) return 0;
    const int is = PyObject_IsInstance(obj, type);
    if (is < 0) return 0;
    if (!is) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    return fn_conv_py_uuid_to_clr_guid_value(obj, guid);
}

PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t* guid)
{
    PyObject* type = PyShKeptType_Get(g_uuid_type);
    if (!type) return nullptr;
    PyObject* result = nullptr;
    // The three objects are created without separate checks; the condition below tests them
    // together, and the XDECREFs accept those that are null.
    PyObject* args = PyTuple_New(0);
    PyObject* kwargs = PyDict_New();
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid), 16);
    // The bytes must go by keyword, because the first positional parameter of uuid.UUID is the hex
    // string. If no error is pending on the other branch, the attribute name itself was null, and
    // MemoryError is set.
    if (args && kwargs && bytes && PyWrpIdUuid_BytesLe && PyDict_SetItem(kwargs, PyWrpIdUuid_BytesLe, bytes) == 0)
        result = PyObject_Call(type, args, kwargs);
    else if (!PyErr_Occurred())
        PyErr_NoMemory();
    Py_XDECREF(bytes);
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    return result;
}

PyObject* fn_write_py_guid(const uint8_t* guid) { return fn_conv_clr_guid_to_py_uuid(guid); }

// The numbers are the slots in the static callback tables. Readers 6 to 9 and writers 8 to 11
// belong to the date and time functions, so the slots here lie around them.
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 4, fn_read_py_decimal);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 5, fn_read_py_decimal_tuple);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 10, fn_read_py_guid);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 7, fn_write_py_decimal);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 12, fn_write_py_guid);
