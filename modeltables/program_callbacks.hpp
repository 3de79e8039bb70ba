// The fixed callbacks that every generated model program defines (storage of a coefficient, its
// updated values, a variable, allocation and freeing of one coefficient, post-simulation
// characters, the equation name). The library calls the free functions below; they forward to
// what the program, or a test, registered at start. A callback that nobody registered stops the
// run (15300).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "memory/coefficient_memory.hpp"
#include "modeltables/pointer_holders.hpp"

namespace program_callbacks {

struct callbacks {
    // Points the four holders at the storage of coefficient csno (all other views at dummies).
    std::function<void(std::int32_t csno, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
                       std::string& errmes)>
        kxctp;
    // Points the single and double holders at the updated values of coefficient csno.
    std::function<void(std::int32_t csno, tpcsvcrpointers&, tpcsvcdpointers&, std::string& errmes)> kxutp;
    // Points the holders at the storage of variable vcno.
    std::function<void(std::int32_t vcno, tpcsvcrpointers&, tpcsvcdpointers&, std::string& errmes)> kxvtp;
    // Allocates and initialises the storage of coefficient csno.
    std::function<void(std::int32_t csno)> kxal1c;
    // Frees the storage of coefficient csno.
    std::function<void(std::int32_t csno)> kxda1c;
    // The post-simulation character of a set, a subset and a coefficient ('n' for number 0).
    std::function<void(std::int32_t stno, char& psimch, std::string& errmes)> kdsstp;
    std::function<void(std::int32_t ssno, char& psimch, std::string& errmes)> kdsssp;
    std::function<void(std::int32_t csno, char& psimch, std::string& errmes)> kdscsp;
    // The name (up to 128 characters) and its length of equation eqno.
    std::function<void(std::int32_t eqno, std::string& name, std::int32_t& length, std::string& errmes)> vteqn1;
    // Variables and updated values: allocation and freeing (empty in models without them).
    std::function<void(std::int32_t vcno)> ssalvc;
    std::function<void(std::int32_t csno)> ssdauc;
};

// Replaces the registered callbacks (a member left empty stays unregistered).
void register_callbacks(callbacks cb);
// The callbacks now registered.
const callbacks& registered();
// Forgets every registration (test fixtures).
void reset();

namespace detail {
// What a callback is forwarded to, set at registration: the program's plain function when it
// registered one (the model programs do), else a function and its context. Unregistered, that
// function is the stop and the context the callback's name; a registered std::function of
// another kind is called through the stored object. Some callbacks run once per statement or
// per coefficient, so a forward is a single indirect call.
template <class Sig>
struct callback_forward;
template <class R, class... A>
struct callback_forward<R(A...)> {
    R (*plain)(A... a);
    R (*fn)(const void* ctx, A... a);
    const void* ctx;
    R operator()(A... a) const {
        if (plain != nullptr) return plain(static_cast<A>(a)...);
        return fn(ctx, static_cast<A>(a)...);
    }
};
// The forwards of the two callbacks that run once per statement, called inline below.
extern callback_forward<void(std::int32_t)> kxal1c_forward;
extern callback_forward<void(std::int32_t)> kxda1c_forward;
}  // namespace detail

}  // namespace program_callbacks

void kxctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
           tpcscpointers& cscp, std::string& errmes);
void kxutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes);
void kxvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes);
// The coefficient memory counters recount the coefficients reported here.
[[gnu::always_inline]] inline void kxal1c(std::int32_t csno) {
    program_callbacks::detail::kxal1c_forward(csno);
    coefficient_memory::allocation_changed(csno);
}
[[gnu::always_inline]] inline void kxda1c(std::int32_t csno) {
    program_callbacks::detail::kxda1c_forward(csno);
    coefficient_memory::allocation_changed(csno);
}
void kdsstp(std::int32_t stno, char& psimch, std::string& errmes);
void kdsssp(std::int32_t ssno, char& psimch, std::string& errmes);
void kdscsp(std::int32_t csno, char& psimch, std::string& errmes);
void vteqn1(std::int32_t eqno, std::string& name, std::int32_t& length, std::string& errmes);
void ssalvc(std::int32_t vcno);
void ssdauc(std::int32_t csno);
