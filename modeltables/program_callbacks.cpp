// Forwarding of the fixed callbacks to what the model program registered.
#include "modeltables/program_callbacks.hpp"

#include <string_view>
#include <utility>

#include "memory/coefficient_memory.hpp"
#include "runtime/termination.hpp"

namespace {

using program_callbacks::detail::callback_forward;

// When the stop returns (a run that goes on after errors), nothing was done.
template <class R, class... A>
R stop_unregistered(const void* ctx, A...) {
    // Here ctx is the name that stop_forward stored, so it must be a null-terminated string that
    // lives as long as the forward.
    const std::string_view name = static_cast<const char*>(ctx);
    termination::error_stop(name, "E-Callback " + std::string(name) + " not registered", termination::prog_err_id);
    return R();
}
template <class R, class... A>
R call_registered_object(const void* ctx, A... a) {
    // The cast holds only because bind_forward pairs this function with the address of a
    // std::function of the very same signature. The static_cast on each argument passes reference
    // parameters on as references, so the callback writes to the caller's own variables.
    return (*static_cast<const std::function<R(A...)>*>(ctx))(static_cast<A>(a)...);
}

template <class R, class... A>
constexpr callback_forward<R(A...)> stop_forward(const char* name) {
    // Being constexpr, this lets the constinit forwards below get their value before any dynamic
    // initialisation. A callback called from another file's static constructor therefore meets the
    // stop and not a null pointer.
    return {nullptr, &stop_unregistered<R, A...>, name};
}

// Points f at g (or at the plain function it holds); g stays where it is until the next registration.
template <class R, class... A>
void bind_forward(callback_forward<R(A...)>& f, const std::function<R(A...)>& g, const char* name) {
    // An empty std::function must be caught first: it has no target, so it would otherwise reach
    // the last branch, and calling it would throw std::bad_function_call instead of stopping with
    // the callback's name.
    if (!g) {
        f = stop_forward<R, A...>(name);
    } else if (const auto* plain = g.template target<R (*)(A...)>(); plain != nullptr && *plain != nullptr) {
        // target() matches only when the stored callable is exactly this pointer type. A lambda,
        // even one without captures, goes to the last branch and is called through the stored
        // object.
        f = {*plain, nullptr, nullptr};
    } else {
        // The address of g is kept, not a copy, so g has to be a member of table() and never a
        // temporary.
        f = {nullptr, &call_registered_object<R, A...>, &g};
    }
}

using int_fn = callback_forward<void(std::int32_t)>;
using psim_fn = callback_forward<void(std::int32_t, char&, std::string&)>;

constinit callback_forward<void(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
                       std::string&)>
    to_kxctp = stop_forward<void, std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
                            std::string&>("KXCTP");
constinit callback_forward<void(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&)> to_kxutp =
    stop_forward<void, std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&>("KXUTP");
constinit callback_forward<void(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&)> to_kxvtp =
    stop_forward<void, std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&>("KXVTP");
constinit psim_fn to_kdsstp = stop_forward<void, std::int32_t, char&, std::string&>("KDSSTP");
constinit psim_fn to_kdsssp = stop_forward<void, std::int32_t, char&, std::string&>("KDSSSP");
constinit psim_fn to_kdscsp = stop_forward<void, std::int32_t, char&, std::string&>("KDSCSP");
constinit callback_forward<void(std::int32_t, std::string&, std::int32_t&, std::string&)> to_vteqn1 =
    stop_forward<void, std::int32_t, std::string&, std::int32_t&, std::string&>("VTEQN1");
constinit int_fn to_ssalvc = stop_forward<void, std::int32_t>("SSALVC");
constinit int_fn to_ssdauc = stop_forward<void, std::int32_t>("SSDAUC");

}  // namespace

namespace program_callbacks {
namespace detail {
// These two have external linkage because the inline kxal1c and kxda1c in the header call them
// from other files; the other forwards stay private to this one.
constinit int_fn kxal1c_forward = stop_forward<void, std::int32_t>("KXAL1C");
constinit int_fn kxda1c_forward = stop_forward<void, std::int32_t>("KXDA1C");
}  // namespace detail

namespace {
callbacks& table() {
    // Built on first use and then kept at one address for the rest of the run, which the forwards
    // to stored objects rely on.
    static callbacks cb;
    return cb;
}

// The forwards point into table(): set again after every change of it.
void bind_all() {
    // A callback added to the struct needs its line here as well, or its forward stays at the stop
    // whatever is registered. The names repeat those of the initial values, so the stop reads the
    // same before a registration and after reset().
    const callbacks& t = table();
    bind_forward(to_kxctp, t.kxctp, "KXCTP");
    bind_forward(to_kxutp, t.kxutp, "KXUTP");
    bind_forward(to_kxvtp, t.kxvtp, "KXVTP");
    bind_forward(detail::kxal1c_forward, t.kxal1c, "KXAL1C");
    bind_forward(detail::kxda1c_forward, t.kxda1c, "KXDA1C");
    bind_forward(to_kdsstp, t.kdsstp, "KDSSTP");
    bind_forward(to_kdsssp, t.kdsssp, "KDSSSP");
    bind_forward(to_kdscsp, t.kdscsp, "KDSCSP");
    bind_forward(to_vteqn1, t.vteqn1, "VTEQN1");
    bind_forward(to_ssalvc, t.ssalvc, "SSALVC");
    bind_forward(to_ssdauc, t.ssdauc, "SSDAUC");
}
}  // namespace

void register_callbacks(callbacks cb) {
    // The assignment changes the stored functions in place, but a forward may still hold the
    // previous plain pointer or the address of a member that is now empty. No callback may run
    // until bind_all() has finished.
    table() = std::move(cb);
    bind_all();
}
// This refers to the live table, so a caller that wants to restore the callbacks later must copy
// it before registering others.
const callbacks& registered() { return table(); }
void reset() {
    // With all members empty, bind_all() puts each forward back to the stop.
    table() = callbacks{};
    bind_all();
}

}  // namespace program_callbacks

void kxctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
           tpcscpointers& cscp, std::string& errmes) {
    to_kxctp(csno, cvrp, cvdp, cvip, cscp, errmes);
}
void kxutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes) {
    to_kxutp(csno, cvrp, cvdp, errmes);
}
void kxvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes) {
    to_kxvtp(vcno, cvrp, cvdp, errmes);
}
// If the callback is not registered and the stop returns, psimch keeps the value the caller gave
// it.
void kdsstp(std::int32_t stno, char& psimch, std::string& errmes) { to_kdsstp(stno, psimch, errmes); }
void kdsssp(std::int32_t ssno, char& psimch, std::string& errmes) { to_kdsssp(ssno, psimch, errmes); }
void kdscsp(std::int32_t csno, char& psimch, std::string& errmes) { to_kdscsp(csno, psimch, errmes); }
void vteqn1(std::int32_t eqno, std::string& name, std::int32_t& length, std::string& errmes) {
    to_vteqn1(eqno, name, length, errmes);
}
// Unlike kxal1c and kxda1c, these two only forward and make no call to
// coefficient_memory::allocation_changed.
void ssalvc(std::int32_t vcno) { to_ssalvc(vcno); }
void ssdauc(std::int32_t csno) { to_ssdauc(csno); }
