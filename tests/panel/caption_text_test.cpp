// Captions formatted in fixed buffers read exactly as a standard output
// stream writes the same numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

#include "caption_text.h"

namespace {

// The reference a double caption must match. setw applies only to this one insertion, and
// setprecision(0) is left to the stream's own handling.
std::string streamGeneral(double v, int digits, int width)
{
    std::ostringstream os;
    os << std::setprecision(digits) << std::setw(width) << v;
    return os.str();
}

// Takes the value already rounded to float, so the float overload of general is compared with what
// the stream writes for that rounded value.
std::string streamFloat(float v, int digits, int width)
{
    std::ostringstream os;
    os << std::setprecision(digits) << std::setw(width) << v;
    return os.str();
}

std::string streamInt(long long v, int width)
{
    std::ostringstream os;
    os << std::setw(width) << v;
    return os.str();
}

}  // namespace

// Every value, digit count and width is combined, signed zero, infinities and NaN included, once
// as double and once as float. A failure prints the inputs that produced it.
TEST(CaptionText, GeneralFormatMatchesTheStream)
{
    const double values[] = {0.0,      -0.0,    1.0,       -1.0,    0.245,   0.761,  1.0 / 2059.0, 130.0,
                             -6.29,    2.3e-7,  123456.0,  1234567, 1e15,    -1e-5,  99999.5,      0.5,
                             10.30895, -9.9035, 4.56e100,  1e-300,  3.14159, 12.25,  -450.0,       0.0001,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    const int digits[] = {0, 1, 3, 5, 6, 10};
    const int widths[] = {0, 5, 6, 8, 20};
    for (double v : values)
        for (int d : digits)
            for (int w : widths) {
                CaptionText t;
                t.general(v, d, w);
                EXPECT_EQ(t.c_str(), streamGeneral(v, d, w)) << v << " digits " << d << " width " << w;
                CaptionText f;
                f.general(static_cast<float>(v), d, w);
                EXPECT_EQ(f.c_str(), streamFloat(static_cast<float>(v), d, w)) << v << " as float";
            }
}

TEST(CaptionText, IntegersRightAlignedInTheirWidth)
{
    // 2147483647 is INT_MAX. Width 0 adds no padding.
    const long long values[] = {0, 1, -1, 42, -450, 99999, 123456, -1234567, 2147483647LL};
    for (long long v : values)
        for (int w : {0, 5, 6})
            EXPECT_EQ(CaptionText().integer(v, w).c_str(), streamInt(v, w)) << v << " width " << w;
}

TEST(CaptionText, CaptionsInTheirExactForms)
{
    CaptionText xyz;
    // Calls chain and append. Each general right-aligns its number in 8 columns, so "12.5" gets
    // four leading spaces.
    xyz.text(" xyz  : ").general(12.5f, 5, 8).text(",").general(-3.25f, 5, 8).text(",").general(100.0f, 5, 8);
    EXPECT_STREQ(xyz.c_str(), " xyz  :     12.5,   -3.25,     100");
    EXPECT_STREQ(CaptionText().text(">").integer(2, 6).integer(12, 6).c_str(), ">     2    12");
    // format takes a printf-style format with its arguments: %6.1f gives "   0.0".
    EXPECT_STREQ(CaptionText().format("Marker %d ->%6.1f mm", 3, 0.0).c_str(), "Marker 3 ->   0.0 mm");
    // log(1/2059) is about -7.63 to 3 significant digits; its 5 characters are padded to width 6
    // after the text's own trailing space.
    EXPECT_STREQ(CaptionText().text("noise factor: ").general(std::log(1.0f / 2059.0f), 3, 6).c_str(),
                 "noise factor:  -7.63");
}

TEST(CaptionText, LongTextIsCutAndStaysTerminated)
{
    CaptionText t;
    const std::string chunk(50, 'a');
    // 10 * 50 = 500 characters go in; the text stops at kCapacity - 1, leaving one byte for the
    // terminating zero.
    for (int i = 0; i < 10; ++i) t.text(chunk.c_str());
    EXPECT_EQ(t.size(), CaptionText::kCapacity - 1);
    EXPECT_EQ(std::string(t.c_str()), std::string(CaptionText::kCapacity - 1, 'a'));
    // Once full, further appends add nothing and the size stays put.
    t.general(1.5).integer(7);
    EXPECT_EQ(t.size(), CaptionText::kCapacity - 1);
    // clear empties the text and returns the object, so appends can chain after it.
    EXPECT_STREQ(t.clear().integer(7).c_str(), "7");
}
