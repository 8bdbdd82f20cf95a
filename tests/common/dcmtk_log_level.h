// DCMTK's log level for a scope: set on entry, the level it had again on
// exit, so that a test that quiets DCMTK leaves the tests after it in the same
// process DCMTK's messages.
#pragma once

#include <dcmtk/oflog/oflog.h>

class ScopedDcmtkLogLevel {
public:
    explicit ScopedDcmtkLogLevel(OFLogger::LogLevel level)
        : before_(OFLogger::LogLevel(OFLog::getLogger("dcmtk").getChainedLogLevel()))
    {
        OFLog::configure(level);
    }
    ~ScopedDcmtkLogLevel() { OFLog::configure(before_); }
    ScopedDcmtkLogLevel(const ScopedDcmtkLogLevel&) = delete;
    ScopedDcmtkLogLevel& operator=(const ScopedDcmtkLogLevel&) = delete;

private:
    OFLogger::LogLevel before_;
};
