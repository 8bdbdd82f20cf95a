// A test that adopts the orphans of the processes it starts
// (PR_SET_CHILD_SUBREAPER) and, however it ends, expects none of them still
// running once those processes are gone.
#pragma once

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include "left_behind.h"
#include "temp_dir.h"

template <class Base>
class LeftoverCheck : public Base {
protected:
    // endSeconds: how long what is left may take to end.
    explicit LeftoverCheck(double endSeconds) : endSeconds_(endSeconds) {}

    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override
    {
        EXPECT_EQ(leftBehind(endSeconds_), "");
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    TempDir work;

private:
    double endSeconds_;
};
