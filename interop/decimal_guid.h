// .NET Decimal and Guid values, exchanged with Decimal / DecimalTuple of
// Python's decimal module and UUID of the uuid module.
//
// Decimal record: four uint32 words, the low, middle and high words of the
// 96-bit mantissa, then the flags (scale in bits 16 to 23, sign in bit 31),
// the order of .NET's Decimal.GetBits. Guid: 16 bytes in .NET's byte order,
// which is that of UUID.bytes_le.
#pragma once

#include <Python.h>
#include <cstdint>

// Ten to the power `exponent` (0 to 19), by squaring.
struct TenPow {
    static uint64_t pow(int exponent);
};

// The digits of a .NET decimal record, most significant first. Extracting
// them consumes the record's mantissa words (they end as zero).
class DecimalArgInBuilder {
public:
    explicit DecimalArgInBuilder(uint32_t* record);
    void assign();

    const uint8_t* mantissa_cbegin() const { return m_digits; }
    int32_t mantissa_length() const { return m_count; }  // at least 1
    int32_t exponent() const { return m_exponent; }      // the scale as stored (0 to 255)
    int32_t sign() const { return m_sign; }

private:
    uint32_t* m_record;
    uint8_t m_digits[29];
    int32_t m_count;
    int32_t m_exponent;
    int32_t m_sign;
};

// Builds a .NET decimal record from decimal digits fed in groups, keeping
// the 96-bit mantissa and a flag for a carry out of it.
class DecimalArgOutBuilder {
public:
    explicit DecimalArgOutBuilder(uint32_t* record);

    // sign 0/1, exponent (a power of ten), the 1-based position of the digit
    // that only decides the rounding (-1: none).
    void begin_accept_decimal(int32_t sign, int64_t exponent, int32_t rounding_position);
    // A group of at most 9 digits as a number, and its digit count. The
    // group holding the rounding position loses that last digit, rounding
    // half to even on it alone.
    void accept_decimal_mantissa(uint32_t group, int32_t count);
    // Writes the record: false (nothing written) on overflow. A zero mantissa
    // becomes positive zero of scale 0; a positive exponent is folded into
    // the mantissa.
    bool end_accept_decimal();

    void imul_and_add(uint64_t multiplier, uint64_t addend);
    void round_last(uint64_t* value, uint64_t limit);
    bool is_overflow_estimated(uint32_t last_two_digits) const;
    bool is_zero() const { return m_mantissa == 0; }
    bool is_overflow() const { return m_overflow != 0; }
    int64_t exponent() const { return m_exponent; }
    void move_exponent_to_mantissa();
    bool accept_long(uint64_t value, int32_t sign);
    int accept_double(double value);

private:
    uint32_t* m_record;
    unsigned __int128 m_mantissa;  // never above 2^96 - 1 while m_overflow is 0
    uint8_t m_overflow;
    int32_t m_rounding_position;
    int64_t m_exponent;
    int32_t m_sign;
    int32_t m_accepted;
};

// True, with an exception raised, for a decimal exponent that is not an int:
// "F" (infinity), "n"/"N" (NaN), another str, or another type.
bool is_non_convertable_py_decimal(PyObject* exponent, const char* type_name);

// The number formed by digits[first, end) of a digit tuple; -1 with an error
// set for an item that is not a digit.
int64_t get_mantissa_group(PyObject* digits, Py_ssize_t first, Py_ssize_t end);

// The Decimal argument converter, also the reader callback (readers,
// position 4): a DecimalTuple, or a Decimal through its as_tuple; anything
// else raises TypeError "can't build Decimal from '<type>'".
int fn_conv_py_decimal_to_clr_decimal(PyObject* obj, uint32_t* record);
// The readers (here and below) hold the value while they run Python code on
// it and fail with RuntimeError when their own reference is left the last one.
int fn_read_py_decimal(PyObject* obj, uint32_t* record);
// The tuple conversion (attributes exponent, sign, digits); also the reader
// callback at readers position 5.
int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, uint32_t* record);
int fn_read_py_decimal_tuple(PyObject* tuple, uint32_t* record);
// as_tuple then the tuple conversion, without a type test.
int fn_conv_py_decimal_obj_to_clr_decimal(PyObject* obj, uint32_t* record);

// A new Decimal of a .NET decimal record (the caller's record is not
// changed); also the writer callback (writers, position 7).
PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t* record);
PyObject* fn_write_py_decimal(const uint32_t* record);

// The Guid argument converter: a UUID gives its bytes_le; anything else
// raises TypeError "can't build Guid from '<type>'".
int fn_conv_py_uuid_to_clr_guid(PyObject* obj, uint8_t* guid);
// The bytes of a UUID without a type test: 1, or 0 with an error (bytes_le
// not bytes: TypeError; not 16 bytes long: ValueError).
int fn_conv_py_uuid_to_clr_guid_value(PyObject* uuid, uint8_t* guid);
// Reader callback (readers, position 10): the same, no result; a failure
// leaves the error pending (and the 16 bytes zero).
void fn_read_py_guid(PyObject* uuid, uint8_t* guid);

// A new UUID(bytes_le=...) of 16 .NET Guid bytes; also the writer callback
// (writers, position 12).
PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t* guid);
PyObject* fn_write_py_guid(const uint8_t* guid);
