// DCMTK's log shares standard error with the program's own messages: it
// passes errors (and warnings with "-v") and at most a few lines per file, so
// no file can flood it.
#pragma once

constexpr int kDicomMessagesPerFile = 4;

// The level for the reads from now on.
void limitDicomMessages(bool verbose);
// The lines this thread writes from now on belong to a new file.
void startFileMessages();
