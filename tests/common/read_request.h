// A read of a DICOM directory as "-in DIR" asks for it (strict checks off
// unless `reject`, the first series unless `entry` says another), and a sink
// that counts the slices sent and drops them.
#pragma once

#include <string>

#include "step_chain.h"

inline varRef request(const std::string& dir, int reject = 0, int entry = 1)
{
    varRef r;
    r.create(tNameSpace);
    r.add("eventType", int(STEP_HEAD));
    r.add("filename", dir);
    r.add("reject", reject);
    r.add("entry", entry);
    return r;
}

struct DropSink : cChain {
    int slices = 0;
    void process(varRef& e) override { slices += e["eventType"].rInt() == STEP_DATA; }
};
