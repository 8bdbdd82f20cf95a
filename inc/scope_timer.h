// Prints an operation's name and its elapsed milliseconds when it goes out of scope.
#pragma once

#include <cstring>
#include <ctime>
#include <iostream>

class ScopeTimer {
public:
    explicit ScopeTimer(const char* name_) : start(clock())
    {
        std::strncpy(name, name_ ? name_ : "", sizeof name - 1);
        name[sizeof name - 1] = '\0';
    }
    ~ScopeTimer()
    {
        const long ms = static_cast<long>((clock() - start) * 1000 / CLOCKS_PER_SEC);
        std::cout << name << " time " << ms << " ms\n" << std::flush;
    }
    ScopeTimer(const ScopeTimer&) = delete;
    ScopeTimer& operator=(const ScopeTimer&) = delete;

private:
    clock_t start;
    char name[256];
};
