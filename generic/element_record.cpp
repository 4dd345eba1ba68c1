// The crossings of the element forms, made from the value-kind structs of
// interop/binding.h (one per kind, whatever the number of element types of
// that kind), the crossings of the library element forms, which call the
// converters that the element record names, and the records of the system
// element types.
#include "generic/element_record.h"

#include <new>
#include <type_traits>

#include "interop/binding.h"

namespace {

// Picks the union member from the static type: pointers come here, the two integer widths have
// their own overloads. The member written must be the one word_kind() names for that type, because
// PyGn_CallWithValue reads the union by that word.
template <class T>
PyGnArgWord word_of(T* p) {
    PyGnArgWord w;
    w.p = p;
    return w;
}
inline PyGnArgWord word_of(int32_t v) {
    PyGnArgWord w;
    w.i32 = v;
    return w;
}
inline PyGnArgWord word_of(int64_t v) {
    PyGnArgWord w;
    w.i64 = v;
    return w;
}

// The word of an argument or a direct result; other types have none.
template <class T>
constexpr PyGnWord word_kind() {
    // A new kind with another argument or result type stops here at compile time; without this it
    // would fall through to Pointer below.
    static_assert(std::is_pointer<T>::value || std::is_same<T, int32_t>::value || std::is_same<T, int64_t>::value,
                  "an element value crosses as a pointer, an int32_t, an int64_t or an out record");
    return std::is_same<T, int32_t>::value ? PyGnWord::Int32
           : std::is_same<T, int64_t>::value ? PyGnWord::Int64
                                              : PyGnWord::Pointer;
}

// ---- the argument side of a kind: storage, preset, convert, arg -------------------------------
template <class K>
struct ArgSide {
    using S = typename K::storage;
    // The storage is placement-constructed in the 16-aligned scratch buffer of PyGnArgument, so a
    // larger or more strictly aligned kind would overrun or misalign it.
    static_assert(sizeof(S) <= kPyGnScratchSize && alignof(S) <= 16, "the storage fits the scratch");
    static constexpr PyGnWord word = word_kind<typename K::arg_t>();
    static int convert(const PyGnElement&, PyObject* obj, void* storage) {
        // Constructed before anything can fail: PyGnArgument marks itself live ahead of this call
        // and disposes of the storage even when the conversion returns 0.
        S* s = new (storage) S();
        K::preset(*s);
        return K::convert(obj, s);
    }
    static PyGnArgWord arg(void* storage) { return word_of(K::arg(*static_cast<S*>(storage))); }
    static void destroy(void* storage) { static_cast<S*>(storage)->~S(); }
    // Null for trivially destructible storage; PyGnArgument tests for null before it calls this.
    static constexpr void (*dispose)(void*) = std::is_trivially_destructible<S>::value ? nullptr : &destroy;
};

// ---- the result side of a kind: its direct result, or its out record --------------------------
template <class K, class = void>
struct has_release : std::false_type {};
// Detects K::release by whether a call with an rvalue of ret_t compiles. A release that takes a
// non-const lvalue reference would not match, and ResultSide would then drop the value without
// calling it.
template <class K>
struct has_release<K, std::void_t<decltype(K::release(std::declval<typename K::ret_t>()))>> : std::true_type {};

// Chooses the result form by K::out_result: false for a value the entry returns, true for a record
// the entry fills through a pointer.
template <class K, bool Out = K::out_result>
struct ResultSide;

template <class K>
struct ResultSide<K, false> {
    using T = typename K::ret_t;
    static_assert(sizeof(T) <= kPyGnScratchSize, "the slot fits the scratch");
    static constexpr PyGnWord word = word_kind<T>();
    // Value-initialised, so the slot reads as null or zero before the entry has written it.
    static void preset(void* slot) { new (slot) T(); }
    static PyObject* to_py(const PyGnElement&, void* slot) {
        T* p = static_cast<T*>(slot);
        // The value is moved out and the slot emptied before the conversion runs, so a later
        // release() of the same slot finds nothing left to free.
        T value = *p;
        *p = T();
        return K::to_py(value);
    }
    static void release(void* slot) {
        T* p = static_cast<T*>(slot);
        // A kind without a release, such as a plain integer, only has its slot reset.
        if constexpr (has_release<K>::value) K::release(*p);
        *p = T();
    }
};

template <class K>
struct ResultSide<K, true> {
    using T = typename K::out_t;
    static_assert(sizeof(T) <= kPyGnScratchSize, "the slot fits the scratch");
    // Record makes PyGn_ReadNoCheck pass the slot's address as the trailing argument instead of
    // storing a return value.
    static constexpr PyGnWord word = PyGnWord::Record;
    static void preset(void* slot) { K::preset_out(*new (slot) T()); }
    static PyObject* to_py(const PyGnElement&, void* slot) {
        T* p = static_cast<T*>(slot);
        T value = *p;
        // Back to the preset state before converting: from here the copy in `value` is the one
        // that out_to_py consumes.
        K::preset_out(*p);
        return K::out_to_py(value);
    }
    static void release(void* slot) {
        T* p = static_cast<T*>(slot);
        // Release first, then preset: the other order would overwrite what has to be freed. After
        // both, a second release sees only the preset record.
        K::release_out(*p);
        K::preset_out(*p);
    }
};

// A crossing: the arguments of kind `A`, the results of kind `R`.
template <class A, class R = A>
constexpr PyGnCrossing crossing() {
    // The two sides are independent, which lets a type be accepted in one form and returned in
    // another; Stream below uses this with two different kinds.
    return PyGnCrossing{ArgSide<A>::word,    &ArgSide<A>::convert,     &ArgSide<A>::arg,
                        ArgSide<A>::dispose, ResultSide<R>::word,      &ResultSide<R>::preset,
                        &ResultSide<R>::to_py, &ResultSide<R>::release};
}

// The crossing of kinds `A` and `R`, one object per pair.
template <class A, class R = A>
const PyGnCrossing kCrossing = crossing<A, R>();

// ---- library element types: the converters of the record ---------------------------------------
void release_handle(ClrHandle& handle) {
    // Takes the handle by reference so that the caller's slot is cleared too and the same handle
    // is not released again through it.
    fn_release_clr_handle(handle, false, nullptr);
    handle = nullptr;
}

// A class element crosses as a bare handle both ways. The kind is shared by the library classes,
// so the type-specific work goes through the converters in `e`.
struct ClassForm {
    static int convert(const PyGnElement& e, PyObject* obj, void* storage) {
        return e.convert(obj, new (storage) ClrHandle(nullptr));
    }
    static PyGnArgWord arg(void* storage) { return word_of(*static_cast<ClrHandle*>(storage)); }
    static void preset(void* slot) { new (slot) ClrHandle(nullptr); }
    static PyObject* to_py(const PyGnElement& e, void* slot) {
        // Ownership leaves the slot here, before the wrapper is attempted; handle_to_py has the
        // handle from then on.
        ClrHandle h = *static_cast<ClrHandle*>(slot);
        *static_cast<ClrHandle*>(slot) = nullptr;
        if (!h) Py_RETURN_NONE;
        return e.handle_to_py(h);
    }
    static void release(void* slot) { release_handle(*static_cast<ClrHandle*>(slot)); }
};

// An interface element goes in as a pointer to a VariantArg and comes back as a PyObjectOutArg
// record, wrapped with the type object that the element record carries.
struct InterfaceForm {
    static int convert(const PyGnElement& e, PyObject* obj, void* storage) {
        return e.convert(obj, new (storage) VariantArg{kHandleRefObject, nullptr});
    }
    // The entry gets the address of the storage itself, so the PyGnArgument must outlive the call.
    static PyGnArgWord arg(void* storage) { return word_of(static_cast<VariantArg*>(storage)); }
    static void preset(void* slot) { new (slot) PyObjectOutArg{nullptr, 0}; }
    static PyObject* to_py(const PyGnElement& e, void* slot) {
        PyObjectOutArg* p = static_cast<PyObjectOutArg*>(slot);
        const PyObjectOutArg taken = *p;
        *p = PyObjectOutArg{nullptr, 0};
        if (!taken.handle) Py_RETURN_NONE;
        return fn_conv_clr_ifcimpl_to_py_ifcimpl(taken, e.type);
    }
    static void release(void* slot) {
        PyObjectOutArg* p = static_cast<PyObjectOutArg*>(slot);
        // The handle is released before the whole record is reset, since the reset would lose it.
        release_handle(p->handle);
        *p = PyObjectOutArg{nullptr, 0};
    }
};

// An enumeration crosses as its int32_t value. It owns nothing, so to_py leaves the slot as it is
// and release has no work.
struct EnumForm {
    static int convert(const PyGnElement& e, PyObject* obj, void* storage) {
        return e.convert(obj, new (storage) int32_t(0));
    }
    static PyGnArgWord arg(void* storage) { return word_of(*static_cast<int32_t*>(storage)); }
    static void preset(void* slot) { new (slot) int32_t(0); }
    static PyObject* to_py(const PyGnElement& e, void* slot) { return e.value_to_py(*static_cast<int32_t*>(slot)); }
    static void release(void*) {}
};

template <class F>
constexpr PyGnCrossing form_crossing(PyGnWord arg, PyGnWord slot) {
    // The null is dispose: the argument storages of the three forms (a handle, a VariantArg, an
    // int32_t) are not ended after the call.
    return PyGnCrossing{arg, &F::convert, &F::arg, nullptr, slot, &F::preset, &F::to_py, &F::release};
}

// A Stream element: the stream argument converter; a returned handle wraps
// as _StreamWrapper.
using StreamArg = PyShBndHandleArg<&wrpPye_conv_py_to_clr_stream>;
using StreamResult = PyShBndClass<&PyShStreamWrapper_Type>;

}  // namespace

const PyGnCrossing kPyGnCrossClass = form_crossing<ClassForm>(PyGnWord::Pointer, PyGnWord::Pointer);
// The words differ by direction: the argument is a VariantArg pointer, while the result is written
// through a trailing record pointer.
const PyGnCrossing kPyGnCrossInterface = form_crossing<InterfaceForm>(PyGnWord::Pointer, PyGnWord::Record);
const PyGnCrossing kPyGnCrossEnum = form_crossing<EnumForm>(PyGnWord::Int32, PyGnWord::Int32);

// The system records leave the four converter fields null because ArgSide and ResultSide ignore
// the element they are given and call the static functions of their kind.
const PyGnElement wrpPygn_elem_CBE911FC = {&kCrossing<PyShBndString>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_F372CE9B = {&kCrossing<PyShBndObject>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_A4A29720 = {&kCrossing<PyShBndInt32>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_E7C32114 = {&kCrossing<PyShBndInt64>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_9F8DCB2C = {&kCrossing<PyShBndDateTime>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_59F49626 = {&kCrossing<PyShBndGuid>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_D28651D3 = {&kCrossing<StreamArg, StreamResult>, nullptr, nullptr, nullptr, nullptr};
const PyGnElement wrpPygn_elem_292EBAD0 = {&kCrossing<PyShBndBytes>, nullptr, nullptr, nullptr, nullptr};

// Presets a slot, calls the entry, then converts or releases what it wrote. The index is passed on
// unchanged, and the caller must hold the GIL, as take() works with Python objects and the error
// state.
PyObject* PyGn_ReadNoCheck(const PyGnElement& e, void* entry, ClrHandle self, int32_t index) {
    PyGnSlot slot(e);
    void* at = slot.address();
    // The slot word decides the signature the entry is cast to, so it must agree with the entry's
    // real one: an Int32 crossing, for instance, calls `int32_t (ClrHandle, int32_t)`. By-value
    // results are stored in the slot so that all four forms end in the same take().
    switch (e.crossing->slot_word) {
    case PyGnWord::Pointer:
        *static_cast<void**>(at) = reinterpret_cast<void* (*)(ClrHandle, int32_t)>(entry)(self, index);
        break;
    case PyGnWord::Int32:
        *static_cast<int32_t*>(at) = reinterpret_cast<int32_t (*)(ClrHandle, int32_t)>(entry)(self, index);
        break;
    case PyGnWord::Int64:
        *static_cast<int64_t*>(at) = reinterpret_cast<int64_t (*)(ClrHandle, int32_t)>(entry)(self, index);
        break;
    case PyGnWord::Record:
        reinterpret_cast<void (*)(ClrHandle, int32_t, void*)>(entry)(self, index, at);
        break;
    }
    // PyGnSlot has no destructor that frees, so each path has to reach this. A pending error wins
    // even if the entry also wrote an item: the item is released and NULL returned.
    return slot.take();
}
