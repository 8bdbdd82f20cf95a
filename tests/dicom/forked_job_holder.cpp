// Forks jobs that never end through runForkedAll, as a test does with a job
// that hangs; forked_run_test kills it while they run. Argument: how many.
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "forked_run.h"

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    const std::vector<std::function<std::string()>> jobs(static_cast<size_t>(count), [] {
        for (;;) ::pause();
        return std::string();
    });
    runForkedAll(jobs, 3600);
    return 0;
}
