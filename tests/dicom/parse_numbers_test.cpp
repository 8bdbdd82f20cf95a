#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicom_reader.h"

TEST(ParseNumberList, BackslashSeparatedValues)
{
    struct Case {
        std::string text;
        int capacity;
        int count;
        std::vector<float> values;  // all of out, 9 at places not written
    };
    const Case cases[] = {
        {"0.5\\0.5", 3, 2, {0.5f, 0.5f, 9}},
        {"-125\\-125\\40", 3, 3, {-125, -125, 40}},
        {"7", 3, 1, {7, 9, 9}},
        {"1\\\\2", 4, 3, {1, 0, 2, 9}},           // an empty value reads as 0
        {"1\\2\\", 4, 3, {1, 2, 0, 9}},           // so does a trailing separator
        {"1\\0\\0\\0\\-1\\0\\5", 6, 6, {1, 0, 0, 0, -1, 0}},  // extra values are dropped
        {"", 2, 1, {0, 9}},
        {std::string(253, '0') + "\\5\\6", 4, 2, {0, 5, 9, 9}},  // only 255 characters are read
    };
    for (const Case& c : cases) {
        std::vector<float> out(c.values.size(), 9.0f);
        EXPECT_EQ(parseNumberList(c.text.c_str(), out.data(), c.capacity), c.count) << c.text;
        EXPECT_EQ(out, c.values) << c.text;
    }
}
