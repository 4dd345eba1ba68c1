// The IEnumerable<T> and IEnumerator<T> instantiations of the bound element
// types: generic_iteration.gen.inc names each one with the macros below.
#include "generic/iteration.h"
#include "generic_elements.gen.h"

#include "interop/siblings.h"

#define KAVRIN_GN_TYPE_NAME(word, tag) "kavrin.email._wrpgen._generic._" word "Wrapper_" #tag

// An enumerator instantiation: its type object, its validity query and the
// filling of its type object.
#define KAVRIN_GN_ITER(tag, element)                                                              \
    PyTypeObject wrpPygn_tyds_##tag##_IterWrapper = {PyVarObject_HEAD_INIT(nullptr, 0)};         \
    namespace {                                                                                   \
    using GnIter_##tag = gn_iteration::Enumerator<PyHost_gn_Iter_##tag, element, &wrpPygn_tyds_##tag##_IterWrapper>; \
    const gn_iteration::TypeFiller fill_iter_##tag(&GnIter_##tag::fill, KAVRIN_GN_TYPE_NAME("Iter", tag)); \
    }                                                                                             \
    bool wrpPygn_bltp_##tag##_iter_is_not_valid(std::string& message) { return GnIter_##tag::is_not_valid(message); }

// An enumerable instantiation: its iteration slot and its validity query.
#define KAVRIN_GN_ITERABLE(tag, slot_function, is_assignable_slot)                                \
    namespace {                                                                                   \
    using GnIterable_##tag =                                                                      \
        gn_iteration::Enumerable<PyHost_gn_Iterable_##tag, is_assignable_slot, &wrpPygn_tyds_##tag##_IterWrapper>; \
    }                                                                                             \
    PyObject* slot_function(PyObject* self) { return GnIterable_##tag::iter(self); }              \
    bool wrpPygn_bltp_##tag##_iterable_is_not_valid(std::string& message) {                       \
        return GnIterable_##tag::is_not_valid(message);                                           \
    }

// `_IterableWrapper_<tag>` (after KAVRIN_GN_ITERABLE of the same tag).
#define KAVRIN_GN_ITERABLE_WRAPPER(tag, slot_function)                                                         \
    PyTypeObject wrpPygn_tyds_##tag##_IterableWrapper = {PyVarObject_HEAD_INIT(nullptr, 0)};     \
    namespace {                                                                                   \
    using GnIterableWrapper_##tag =                                                               \
        gn_iteration::EnumerableWrapper<PyHost_gn_Iterable_##tag, &wrpPygn_tyds_##tag##_IterableWrapper, \
                                        &slot_function, &wrpPygn_tyds_##tag##_IterWrapper>; \
    const gn_iteration::TypeFiller fill_iterable_##tag(&GnIterableWrapper_##tag::fill,            \
                                                       KAVRIN_GN_TYPE_NAME("Iterable", tag));     \
    }

#define KAVRIN_GN_ITERABLE_CONVERTER_TYPED(tag)                                                   \
    int wrpPygn_conv_py_to_clr_iterable_##tag(PyObject* obj, void* out) {                         \
        return GnIterable_##tag::convert_typed<&wrpPygn_tyds_##tag##_IterableWrapper>(obj, out);  \
    }

#define KAVRIN_GN_ITERABLE_CONVERTER_PLAIN(tag)                                                   \
    int wrpPygn_conv_py_to_clr_iterable_##tag(PyObject* obj, void* out) { return GnIterable_##tag::convert_plain(obj, out); }

#include "generic_iteration.gen.inc"
