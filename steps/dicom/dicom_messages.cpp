/*
 * Puts one filter on the appenders of DCMTK's root logger. The filter drops lines below a level
 * that each read may change, and caps how many lines a thread passes per file; startFileMessages
 * restarts that count.
 */
#include "dicom_messages.h"

#include <atomic>
#include <mutex>

#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/spi/filter.h>
#include <dcmtk/oflog/spi/logevent.h>

namespace log4 = dcmtk::log4cplus;

namespace {
// Shared by all threads, so the level can change between reads without reinstalling the filter.
std::atomic<log4::LogLevel> lowestLevel{log4::ERROR_LOG_LEVEL};
// Kept per thread because files are read on several threads, and each thread counts its own lines.
thread_local int linesOfFile = 0;

class PerFileLimit : public log4::spi::Filter {
public:
    log4::spi::FilterResult decide(const log4::spi::InternalLoggingEvent& event) const override
    {
        if (event.getLogLevel() < lowestLevel.load()) return log4::spi::DENY;
        // Only lines at or above the level are counted. With a limit of 4, the fifth such line is
        // denied, as is every later one, until startFileMessages.
        return ++linesOfFile > kDicomMessagesPerFile ? log4::spi::DENY : log4::spi::NEUTRAL;
    }
};
}  // namespace

void limitDicomMessages(bool verbose)
{
    lowestLevel = verbose ? log4::WARN_LOG_LEVEL : log4::ERROR_LOG_LEVEL;
    static std::once_flag installed;
    // Runs once per process, so later calls only change the level. An appender added after the
    // first call gets no filter.
    std::call_once(installed, [] {
        const log4::spi::FilterPtr limit(new PerFileLimit);
        for (log4::SharedAppenderPtr& appender : log4::Logger::getRoot().getAllAppenders()) appender->setFilter(limit);
    });
}

void startFileMessages() { linesOfFile = 0; }
