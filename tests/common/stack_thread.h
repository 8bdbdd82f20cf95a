// Runs a job on a thread of its own with a stack of the given size and waits
// for it; an exception the job throws is thrown again here. DCMTK's parse
// recurses once per level of nested sequences; the walk must not.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

inline void runOnStack(size_t stackBytes, const std::function<void()>& job)
{
    struct Call {
        const std::function<void()>* job;
        std::exception_ptr error;
    } call{&job, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    const auto run = [](void* arg) -> void* {
        auto* c = static_cast<Call*>(arg);
        try {
            (*c->job)();
        } catch (...) {
            c->error = std::current_exception();
        }
        return nullptr;
    };
    const int made = pthread_create(&thread, &attr, run, &call);
    pthread_attr_destroy(&attr);
    if (made != 0) throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
    if (call.error) std::rethrow_exception(call.error);
}
