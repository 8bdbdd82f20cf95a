// Processing steps: a chain of objects that pass value-tree events along.
#pragma once

#include <cstdint>
#include <string>

#include "value_tree.h"

enum StepEventType {
    STEP_HEAD = 0x1001,
    STEP_DATA_SLICES = 0x1003,
    STEP_END = 0x1004,
    STEP_DATA = 0x1005,
};

class cChain {
public:
    cChain() = default;
    virtual ~cChain() = default;
    cChain(const cChain&) = delete;
    cChain& operator=(const cChain&) = delete;

    // The default swallows the event without calling passOn, so a step that overrides process must
    // forward events itself for later steps to see them.
    virtual void process(varRef& event) { (void)event; }
    // Replaces any earlier link; the default destructor never deletes the step it points to.
    virtual void setNext(cChain* step) { next = step; }
    virtual const char* className() const { return "cChain"; }

    std::string typeIn;
    std::string typeOut;
    cChain* next = nullptr;

protected:
    // Hands the event to the next step only; with next null, at the end of the chain, the event is
    // dropped silently.
    void passOn(varRef& event)
    {
        if (next) next->process(event);
    }
};

class StepBase : public cChain {
public:
    void process(varRef& event) override;
    const char* className() const override { return "StepBase"; }
    virtual void onHead(varRef& event) { (void)event; }
    virtual void onData(varRef& event) { (void)event; }
    virtual void onEnd(varRef& event);

    std::string name;
    int64_t elapsedUs = 0;
};

class CPUBase : public StepBase {
public:
    const char* className() const override { return "CPUBase"; }
};

