/*
 * Binds the entry points of interop classes into slot arrays and makes each host on demand. Cells
 * link themselves into a list as they are constructed; the first get() builds a SpecHost, whose
 * constructor binds its slots, and later calls return that same object. A host is published
 * whatever its binding recorded, so callers check is_not_valid().
 */
#include "generic/generic_host.h"

#include <exception>
#include <mutex>

bool GenericHostBase::set_method_ptr(const HostEnvironment& env, const char* name, void** slot) {
    int status = env.try_create_delegate(state_.assembly, interop_class_, name, slot);
    if (status == 0) return true;
    state_.message = missing_method_error_message(state_.assembly, interop_class_, name, status);
    state_.not_valid = true;
    return false;
}

void GenericHostBase::bind() {
    state_.assembly = ExchangeHost::get_instance()->get_assembly_name();
    bind_entries(state_, interop_class_, names_, nullptr, slots_, count_);
}

namespace {

// A host made from a spec: its slots live as long as the host.
class SpecHost : public GenericHostBase {
public:
    explicit SpecHost(const GenericHostSpec& spec)
        : GenericHostBase(spec.interop_class, spec.entries, new void*[spec.count](), spec.count) {
        bind();
    }
};

std::mutex& host_mutex() {
    static std::mutex m;
    return m;
}

// Both are constant-initialised, so cells in other translation units can join the list before this
// one's dynamic initialisation.
const GenericHostCell* g_first = nullptr;
const GenericHostCell** g_tail = &g_first;

}  // namespace

GenericHostCell::GenericHostCell(const GenericHostSpec& spec) : spec_(spec) {
    *g_tail = this;
    g_tail = const_cast<const GenericHostCell**>(&next_);
}

const GenericHostCell* GenericHostCell::first() { return g_first; }

const GenericHostBase* GenericHostCell::get() const {
    const GenericHostBase* host = host_.load(std::memory_order_acquire);
    if (host) return host;
    std::lock_guard<std::mutex> lock(host_mutex());
    // Checked again under the lock, as another thread may have built the host meanwhile. If
    // construction throws, host_ stays null and the next call tries again.
    host = host_.load(std::memory_order_relaxed);
    if (!host) {
        host = new SpecHost(spec_);
        host_.store(host, std::memory_order_release);
    }
    return host;
}
