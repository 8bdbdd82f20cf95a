// Text dump of value trees, value printing and the trace line.
#include "test_support.h"
#include "trace.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

// Sends the value through its operator<< into a string stream, so a test compares exactly what
// stream insertion writes for that type.
template <class T> std::string printed(const T& v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

// Collects what dump writes to stdout with the given prefix; the capture lasts as long as the
// local CaptureCout.
std::string dumped(const varRef& r, const std::string& prefix)
{
    CaptureCout cout;
    r.dump(prefix);
    return cout.text();
}

TEST(Dump, MeshTreeExample)
{
    varRef mesh = newNs();
    mesh.add("disablePaint", 0);
    mesh.add("vert", cArray(tFloat, 3, 12, 1));
    cNameSpaceArray meshes;
    meshes.push_back(mesh);
    varRef root = newNs();
    root.add("name", std::string("ROOT"));
    root.add("meshes", meshes);

    // Entries come out in key order ("meshes" before "name"). List contents are indented by "++++"
    // after the prefix, with a size line and an "[i]" line before each element. An array prints
    // its element type and then its dimensions as depth, height, width, so cArray(tFloat, 3, 12,
    // 1) shows as tFloat[1][12][3].
    EXPECT_EQ(dumped(root, "root::"),
              "root::meshes <tNameSpaceArray> = \n"
              "root::++++size =1\n"
              "root::++++[0]\n"
              "root::++++disablePaint <tInt> = 0\n"
              "root::++++vert <tArray> = tFloat[1][12][3]\n"
              "root::name <tString> = ROOT\n");
}

TEST(Dump, NestedNamespaceAddsSixColons)
{
    varRef head = newNs();
    head.add("bp", cNameSpace());
    head["bp"].add("x", 5);
    // Children of a nested namespace get six more colons after the parent prefix, so "Head::"
    // becomes "Head::::::::". The container's own line ends at " = " with nothing after it.
    EXPECT_EQ(dumped(head, "Head::"), "Head::bp <tNameSpace> = \nHead::::::::x <tInt> = 5\n");
}

TEST(Dump, ValuesThatPrintNothingOrLittle)
{
    varRef number;
    number.create(tInt);
    // A bare int prints nothing and an empty namespace prints nothing, because output comes only
    // from namespace entries.
    EXPECT_EQ(dumped(number, "p::"), "");
    EXPECT_EQ(dumped(newNs(), "p::"), "");
    varRef list;
    list.create(tNameSpaceArray);
    // A bare list still prints its size line.
    EXPECT_EQ(dumped(list, "p::"), "p::size =0\n");

    varRef r = newNs();
    r.add("t", std::string());
    // An empty string keeps its line, with nothing after "= ".
    EXPECT_EQ(dumped(r, ""), "t <tString> = \n");
}

TEST(Dump, UnsetEntriesAndUnknownDeclaredTypes)
{
    varRef r = newNs();
    r.rNs().addType("e", tEmpty);
    // Entries declared by addType but given no value print with an empty value part. Each of these
    // declared types that the dump has no name for prints as <tUnknown>.
    r.rNs().addType("u", 14);
    r.rNs().addType("w", 99);
    r.rNs().addType("z", -3);
    EXPECT_EQ(dumped(r, ""), "e <tEmpty> = \nu <tUnknown> = \nw <tUnknown> = \nz <tUnknown> = \n");
}

// Each case replaces one container with a value of another type. The dump prints that entry's
// line, with the int's 0 after "= ", and then throws. Entries after it, such as "z", never print.
TEST(Dump, ContainerOfTheWrongTypeStopsAfterItsLine)
{
    const struct {
        const char* what;
        void (*spoil)(varRef&);
        const char* lines;
    } cases[] = {
        {"namespace holding an int", [](varRef& r) { r["b"].create(tInt); },
         "a <tInt> = 1\nb <tNameSpace> = 0\n"},
        {"list holding an int", [](varRef& r) { r["l"].create(tInt); },
         "a <tInt> = 1\nb <tNameSpace> = \nl <tNameSpaceArray> = 0\n"},
        {"list element not a namespace",
         [](varRef& r) {
             // A single int handle becomes the list's only element, so the size and "[0]" lines
             // print before the throw.
             varRef number;
             number.create(tInt);
             r["l"].rNsa().push_back(number);
         },
         "a <tInt> = 1\nb <tNameSpace> = \nl <tNameSpaceArray> = \n++++size =1\n++++[0]\n"},
    };
    // Each pass rebuilds the same four-entry record, so the spoiled entry is the only difference
    // between cases.
    for (const auto& c : cases) {
        varRef r = newNs();
        r.add("a", 1);
        r.add("b", cNameSpace());
        r.add("l", cNameSpaceArray());
        r.add("z", 2);
        c.spoil(r);
        // Capture starts before dump, so the lines written before the throw are kept and compared.
        CaptureCout cout;
        EXPECT_EQ(thrownText([&] { r.dump(""); }), "varitype::getv() type error!") << c.what;
        EXPECT_EQ(cout.text(), c.lines) << c.what;
    }
}

// Scalars print as their C++ types would. A char shows as its character and unsigned char 200 as
// the raw byte 0xc8. Floats use the default six significant digits, so 1234567.0f becomes
// 1.23457e+06. Strings print without quotes, arrays as type and dimensions, and containers and the
// empty value as nothing.
TEST(ValuePrinting, EachScalarType)
{
    const struct {
        varitype* value;
        const char* text;
    } cases[] = {
        {varitype::scalar<char>(65), "A"},
        {varitype::scalar<unsigned char>(200), "\xc8"},
        {varitype::scalar<short>(-3), "-3"},
        {varitype::scalar<unsigned short>(65535), "65535"},
        {varitype::scalar<int>(-2000000000), "-2000000000"},
        {varitype::scalar<unsigned int>(4000000000u), "4000000000"},
        {varitype::scalar<half>(half(1.5f)), "1.5"},
        {varitype::scalar<float>(0.1f), "0.1"},
        {varitype::scalar<float>(1234567.0f), "1.23457e+06"},
        {varitype::scalar<double>(1.0 / 3.0), "0.333333"},
        {new varitype(std::string("no quotes")), "no quotes"},
        {new varitype(cArray(tUshort, 512, 256, 1)), "tUshort[1][256][512]"},
        {new varitype(cNameSpace()), ""},
        {new varitype(cNameSpaceArray()), ""},
        {new varitype(), ""},
    };
    for (const auto& c : cases) {
        // Wraps each new value in a handle before printing it.
        const varRef owner(c.value);
        EXPECT_EQ(printed(*c.value), c.text);
    }
}

TEST(ValuePrinting, HandleShowsItsValueAddressOrZero)
{
    EXPECT_EQ(printed(varRef()), "0");
    varRef r;
    r.create(tInt);
    // A set handle prints the address of its value, the same text as printing value() as a void
    // pointer.
    EXPECT_EQ(printed(r), printed(static_cast<const void*>(r.value())));
}

TEST(Trace, ValueRightAlignedIn15ColumnsThenTheSourceText)
{
    CaptureCout cout;
    const int answer = 42;
    TRACE(answer);
    TRACE("go close socket");
    TRACE(1234567890123456789LL);
    TRACE(answer + 1);
    // TRACE writes the value right-aligned in 15 columns, then a space, then the source text as
    // written, quotes and suffixes included. A value 15 or more characters wide, like "go close
    // socket" or the 19-digit number, gets no padding.
    EXPECT_EQ(cout.text(),
              "             42 answer\n"
              "go close socket \"go close socket\"\n"
              "1234567890123456789 1234567890123456789LL\n"
              "             43 answer + 1\n");
}

TEST(Trace, WidthAppliesOnlyToTheValue)
{
    CaptureCout cout;
    TRACE("ab");
    std::cout << 7 << "|";
    // Only the traced value is padded; the 7 written afterwards is not, so the width does not
    // linger on the stream.
    EXPECT_EQ(cout.text(), "             ab \"ab\"\n7|");
}

}  // namespace
