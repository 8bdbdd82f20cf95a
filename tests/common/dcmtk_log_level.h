// DCMTK's log level for a scope: set on entry, DCMTK's default (INFO) again on
// exit, so that a test that quiets DCMTK leaves the tests after it in the same
// process DCMTK's messages.
#pragma once

#include <dcmtk/oflog/oflog.h>

class ScopedDcmtkLogLevel {
public:
    explicit ScopedDcmtkLogLevel(OFLogger::LogLevel level) { OFLog::configure(level); }
    ~ScopedDcmtkLogLevel() { OFLog::configure(OFLogger::INFO_LOG_LEVEL); }
    ScopedDcmtkLogLevel(const ScopedDcmtkLogLevel&) = delete;
    ScopedDcmtkLogLevel& operator=(const ScopedDcmtkLogLevel&) = delete;
};
