/*
 * Tests the step chain. StepBase reads an event's int "eventType" and sends head, data and end
 * events to onHead, onData and onEnd; other types go to the successor set by setNext. CPUBase's
 * onEnd prints a timing line and then forwards the event, while a plain cChain drops every event.
 * ScopeTimer prints its timing line when its scope ends, including when an exception leaves it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "scope_timer.h"
#include "step_chain.h"

namespace {
// Builds an event that is a namespace with only the int "eventType", which is enough for the
// dispatch tests.
varRef event(int type)
{
    varRef e;
    e.create(tNameSpace);
    e.add("eventType", type);
    return e;
}

// A successor that only records the type of each event that reaches it, so a test can tell whether
// a step passed the event on.
struct Recorder : cChain {
    std::vector<int> types;
    void process(varRef& e) override { types.push_back(e["eventType"].rInt()); }
};

struct Handlers : CPUBase {
    std::vector<std::string> calls;
    void onHead(varRef&) override { calls.push_back("head"); }
    void onData(varRef&) override { calls.push_back("data"); }
    // Calls the CPUBase version so that the end event still prints its timing line and reaches the
    // successor. onHead and onData here do not forward.
    void onEnd(varRef& e) override
    {
        calls.push_back("end");
        CPUBase::onEnd(e);
    }
};
}  // namespace

TEST(StepBaseDispatch, EachTypeReachesItsHandlerOthersPassOn)
{
    struct Case {
        int type;
        const char* handler;  // "" when the event goes to the successor
    };
    const Case cases[] = {
        {STEP_HEAD, "head"}, {STEP_DATA, "data"}, {STEP_END, "end"}, {STEP_DATA_SLICES, ""}, {0x1002, ""}, {0, ""},
    };
    for (const Case& c : cases) {
        Handlers step;
        Recorder sink;
        step.setNext(&sink);
        varRef e = event(c.type);
        // onEnd prints a timing line, and capturing stdout keeps it out of the test log.
        testing::internal::CaptureStdout();
        step.process(e);
        testing::internal::GetCapturedStdout();
        if (*c.handler) {
            ASSERT_EQ(step.calls.size(), 1u) << c.type;
            EXPECT_EQ(step.calls[0], c.handler);
        } else {
            EXPECT_TRUE(step.calls.empty()) << c.type;
        }
        // Only an end (through onEnd) or an unknown type reaches the successor.
        const bool passed = c.type == STEP_END || !*c.handler;
        EXPECT_EQ(sink.types.size(), passed ? 1u : 0u) << c.type;
    }
}

TEST(StepBaseDispatch, UnknownTypeWithoutSuccessorIsSwallowed)
{
    StepBase step;
    varRef e = event(STEP_DATA_SLICES);
    // With no successor set, an unhandled type is dropped without error.
    EXPECT_NO_THROW(step.process(e));
}

TEST(StepBaseDispatch, HeadResetsElapsedTime)
{
    StepBase step;
    // Any non-zero starting value shows that the head event clears the accumulated time.
    step.elapsedUs = 1234;
    varRef e = event(STEP_HEAD);
    step.process(e);
    EXPECT_EQ(step.elapsedUs, 0);
}

TEST(StepBaseDispatch, MissingOrMistypedEventTypeThrows)
{
    StepBase step;
    varRef e;
    e.create(tNameSpace);
    // With no "eventType" entry the lookup throws a const char*. A float eventType fails the int
    // read with a different text.
    try {
        step.process(e);
        FAIL();
    } catch (const char* text) {
        EXPECT_STREQ(text, "[eventType] not found");
    }
    e.add("eventType", 1.5f);
    try {
        step.process(e);
        FAIL();
    } catch (const char* text) {
        EXPECT_STREQ(text, "varitype::getv() type error!");
    }
}

// The step name, or the class name when the name is empty, is right-aligned in 10 characters, and
// so are the seconds. "CPUBase" gets three blanks and "March" five, while a 17-character name is
// printed whole.
TEST(StepBaseTimingLine, NameOrClassNameRightAligned)
{
    struct Case {
        std::string name;
        const char* line;
    };
    const Case cases[] = {
        {"", "   CPUBase time =          0 sec \n"},
        {"March", "     March time =          0 sec \n"},
        {"AVeryLongStepName", "AVeryLongStepName time =          0 sec \n"},
    };
    for (const Case& c : cases) {
        CPUBase step;
        step.name = c.name;
        varRef e = event(STEP_END);
        testing::internal::CaptureStdout();
        step.process(e);  // no successor: the line, then nothing
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

TEST(StepBaseTimingLine, ShowsElapsedSeconds)
{
    struct Timed : StepBase {
        void onHead(varRef&) override {}
    } step;
    // 2,500,000 microseconds print as 2.5. Timed does not give a class name of its own, so the
    // line shows "StepBase".
    step.elapsedUs = 2500000;
    varRef e = event(STEP_END);
    testing::internal::CaptureStdout();
    step.onEnd(e);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  StepBase time =        2.5 sec \n");
}

TEST(CChain, PlainChainDropsEverything)
{
    cChain chain;
    Recorder sink;
    chain.setNext(&sink);
    varRef e = event(STEP_HEAD);
    // cChain::process forwards nothing, even when a successor is set.
    chain.process(e);
    EXPECT_TRUE(sink.types.empty());
    EXPECT_STREQ(chain.className(), "cChain");
    EXPECT_EQ(chain.typeIn, "");
    EXPECT_EQ(chain.typeOut, "");
}

TEST(CChain, DeletingThroughBaseDestroysDerived)
{
    // Static so that the local struct's destructor can use it, because a local class cannot refer
    // to the enclosing function's automatic variables.
    static int destroyed = 0;
    struct Counted : CPUBase {
        ~Counted() override { ++destroyed; }
    };
    cChain* step = new Counted;
    // Deleting through a cChain pointer reaches ~Counted only if cChain's destructor is virtual.
    delete step;
    EXPECT_EQ(destroyed, 1);
}

TEST(ScopeTimerLine, WrittenAtScopeEnd)
{
    testing::internal::CaptureStdout();
    {
        ScopeTimer timer("Dicom Read");
        // Building the timer prints nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Restarting the capture inside the scope leaves only what the destructor prints, "Dicom
        // Read time <n> ms".
        testing::internal::CaptureStdout();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.rfind("Dicom Read time ", 0) == 0) << out;
    EXPECT_EQ(out.substr(out.size() - 4), " ms\n");
}

TEST(ScopeTimerLine, WrittenWhenAnExceptionLeavesTheScope)
{
    testing::internal::CaptureStdout();
    try {
        // Unwinding runs the timer's destructor, which still prints the line.
        ScopeTimer timer("March");
        throw "failed";
    } catch (const char*) {
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.rfind("March time ", 0) == 0) << out;
}

TEST(ScopeTimerLine, LongNameCutTo255)
{
    const std::string name(300, 'n');
    testing::internal::CaptureStdout();
    { ScopeTimer timer(name.c_str()); }
    const std::string out = testing::internal::GetCapturedStdout();
    // A 300-character name is cut to its first 255 characters, so " time " starts at offset 255.
    EXPECT_EQ(out.find(" time "), 255u);
}

TEST(ScopeTimerLine, NoNameGivesAnEmptyName)
{
    testing::internal::CaptureStdout();
    { ScopeTimer timer(nullptr); }
    // A null name prints as empty, so the line begins with " time ".
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(" time ", 0), 0u);
}
