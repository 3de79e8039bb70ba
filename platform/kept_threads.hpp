// For threads kept between pieces of work that come in quick succession: the one pool of a
// process, and waiting awake. A thread that expects more work within microseconds first gives its
// processor away between looks, and sleeps only after that: woken from sleep on another
// processor, a thread took tens to hundreds of microseconds to run again (the processor itself
// waking from idle).
#pragma once

#include <pthread.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace vtkern {

// The one T of the process, made on first use. A child made by fork has none of its parent's
// threads and makes its own. Never destroyed: its threads may wait until the process ends.
template <typename T>
T& per_process() {
    static T* p = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { p = nullptr; }); });
    if (p == nullptr) p = new T();
    return *p;
}

// Gives the processor away while busy() holds, for at most about `most`; returns when busy() no
// longer holds or the time is up.
template <typename F>
void yield_while(F busy, std::chrono::microseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (busy()) {
        for (int i = 0; i < 8 && busy(); ++i) std::this_thread::yield();
        if (std::chrono::steady_clock::now() >= until) return;
    }
}

}  // namespace vtkern
