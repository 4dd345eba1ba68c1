// Probe functions over the generic host classes: bind one by its name and
// report its state.
#include "tests/probe/probe.h"

#include "generic_hosts.gen.h"

#include <cstring>

namespace {

// Lists the generic host classes and reports the state of one of them, both by walking the linked
// cells from GenericHostCell::first(). Listing reads only the name in each cell's spec().
// Reporting compares names until one matches and calls get() on that cell alone, then copies its
// entries into two parallel lists. The names listed here are the ones generic_host accepts.
PyObject* generic_host_names(PyObject*, PyObject*) {
    PyObject* names = PyList_New(0);
    if (!names) return nullptr;
    for (const GenericHostCell* cell = GenericHostCell::first(); cell; cell = cell->next()) {
        PyObject* name = PyUnicode_FromString(cell->spec().name);
        if (!name || PyList_Append(names, name) < 0) {
            Py_XDECREF(name);
            Py_DECREF(names);
            return nullptr;
        }
        Py_DECREF(name);
    }
    return names;
}

// (interop class, entry names, bound flags, not valid, message)
PyObject* generic_host(PyObject*, PyObject* arg) {
    const char* wanted = PyUnicode_AsUTF8(arg);
    if (!wanted) return nullptr;
    for (const GenericHostCell* cell = GenericHostCell::first(); cell; cell = cell->next()) {
        if (std::strcmp(cell->spec().name, wanted) != 0) continue;
        // Called for the matching cell only, so asking for one host does not bind the others
        // passed on the way.
        const GenericHostBase* host = cell->get();
        PyObject* entries = PyList_New(0);
        PyObject* bound = PyList_New(0);
        if (!entries || !bound) {
            Py_XDECREF(entries);
            Py_XDECREF(bound);
            return nullptr;
        }
        // Both lists grow together, so bound[e] always tells the state of entries[e].
        for (size_t e = 0; e < host->entry_count(); ++e) {
            PyObject* name = PyUnicode_FromString(host->entry_name(e));
            if (!name || PyList_Append(entries, name) < 0 ||
                PyList_Append(bound, host->slot_bound(e) ? Py_True : Py_False) < 0) {
                Py_XDECREF(name);
                Py_DECREF(entries);
                Py_DECREF(bound);
                return nullptr;
            }
            Py_DECREF(name);
        }
        // N hands the two lists over to the tuple, so they are not released here; O takes its own
        // reference to True or False.
        return Py_BuildValue("sNNOs", host->interop_class(), entries, bound,
                             host->is_not_valid() ? Py_True : Py_False, host->error_msg().c_str());
    }
    PyErr_Format(PyExc_KeyError, "no generic host %s", wanted);
    return nullptr;
}

ProbeMethods methods({
    {"generic_host_names", generic_host_names, METH_NOARGS, "the names of every generic host class"},
    {"generic_host", generic_host, METH_O, "binds a generic host class and reports its state"},
});

}  // namespace
