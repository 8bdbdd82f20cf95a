// Command-line parsing into the option variables, and the parse-error report.
#include "cmd_params.h"
#include "options.h"
#include "usage_report.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One snapshot of all ten option variables, so a whole parse result can be compared against an
// expected set.
struct Options {
    std::string in, out;
    bool reject, log, process, colorDebug;
    int entry, level, minMeshSize, border;
};

Options current()
{
    // The braces fill the fields in declaration order, so this list must keep the same order as
    // the struct.
    return {optInput, optOutput, optReject, optLog, optProcess, optColorDebug,
            optEntry, optLevel,  optMinMeshSize, optBorder};
}

// The values a parse must store when no word sets them, in field order: in, out, reject, log,
// process, colorDebug, entry, level, minMeshSize, border.
const Options kDefaults{"", "", true, false, false, false, 1, -450, 150, 25};

// One expectation per field, so a failure names the option that differs rather than the whole
// struct.
void expectOptions(const Options& want)
{
    const Options got = current();
    EXPECT_EQ(got.in, want.in);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.reject, want.reject);
    EXPECT_EQ(got.log, want.log);
    EXPECT_EQ(got.process, want.process);
    EXPECT_EQ(got.colorDebug, want.colorDebug);
    EXPECT_EQ(got.entry, want.entry);
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.minMeshSize, want.minMeshSize);
    EXPECT_EQ(got.border, want.border);
}

class CommandLine : public testing::Test {
protected:
    // Every variable off its default, so a parse must store the defaults.
    void SetUp() override
    {
        optInput = optOutput = "stale";
        optReject = false;
        optLog = optProcess = optColorDebug = true;
        optEntry = optLevel = optMinMeshSize = optBorder = 12345;
    }

    CmdParams& parse(std::vector<std::string> words)
    {
        // The first word becomes the program name, which the tests later expect as "P".
        words.insert(words.begin(), "P");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        // Kept in the fixture so that report() can read the same parse afterwards.
        params = std::make_unique<CmdParams>(static_cast<int>(argv.size()), argv.data());
        readOptions(*params);
        return *params;
    }

    // Needs a parse() first, since params stays null until then.
    std::string report() const
    {
        std::ostringstream os;
        params->report(os);
        return os.str();
    }

    std::unique_ptr<CmdParams> params;
};

TEST_F(CommandLine, NoArgumentsGivesEveryDefault)
{
    const CmdParams& p = parse({});
    EXPECT_TRUE(p.ok());
    expectOptions(kDefaults);
    EXPECT_EQ(p.programName, "P");
    // Ten usage lines, one per option; each is joined with " \n" to rebuild the table's tail from
    // "-in" on.
    ASSERT_EQ(p.usage.size(), 10u);
    std::string table;
    for (const std::string& line : p.usage) table += line + " \n";
    EXPECT_EQ(table, kUsageTable.substr(kUsageTable.find("-in")));
}

TEST_F(CommandLine, AcceptedValues)
{
    // Each case edits a copy of the defaults into its expected result; an empty edit means the
    // value changes nothing: "-l abc" keeps -450, while "-l 12abc" stores 12 and an out-of-range
    // level is held at INT_MAX or INT_MIN.
    const struct {
        std::vector<std::string> args;
        void (*change)(Options&);
    } cases[] = {
        {{"-in", "a", "-out", "b"}, [](Options& o) { o.in = "a", o.out = "b"; }},
        {{"-in", "-out"}, [](Options& o) { o.in = "-out"; }},
        {{"-r", "off", "-v", "on", "-p", "1", "-c", "1"},
         [](Options& o) { o.reject = false, o.log = true, o.process = true, o.colorDebug = true; }},
        {{"-r", "0"}, [](Options& o) { o.reject = false; }},
        {{"-r", "1", "-v", "0"}, [](Options&) {}},
        {{"-e", "3", "-m", "0", "-b", "7"}, [](Options& o) { o.entry = 3, o.minMeshSize = 0, o.border = 7; }},
        {{"-l", "abc"}, [](Options&) {}},
        {{"-l", "12abc"}, [](Options& o) { o.level = 12; }},
        {{"-l", "-7"}, [](Options& o) { o.level = -7; }},
        {{"-l", " +8"}, [](Options& o) { o.level = 8; }},
        {{"-l", "-"}, [](Options&) {}},
        {{"-l", "99999999999"}, [](Options& o) { o.level = INT_MAX; }},
        {{"-l", "-99999999999"}, [](Options& o) { o.level = INT_MIN; }},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        // Resets every variable to its stale value, so each case starts alike.
        SetUp();
        EXPECT_TRUE(parse(c.args).ok());
        Options want = kDefaults;
        c.change(want);
        expectOptions(want);
    }
}

TEST_F(CommandLine, BadBoolAndLeftOverWordReport)
{
    // "yes" is not an accepted bool word, and "-q" matches no option, so it is left over.
    const CmdParams& p = parse({"-r", "yes", "-q"});
    EXPECT_FALSE(p.ok());
    EXPECT_TRUE(optReject) << "a bad bool keeps the default";
    EXPECT_EQ(report(), badBoolAndLeftOverReport("P"));
}

TEST_F(CommandLine, ErrorsAndLeftOvers)
{
    // A repeated "-in" keeps the first value and leaves the second pair over, "-IN" is not matched
    // because case counts, and a flag without a value is an uncomplete-parm error.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> leftOver;
        std::vector<std::string> errors;
    } cases[] = {
        {{"-r"}, {}, {"\nUncomplete parm error:", "-r", "\n"}},
        {{"-v", "true"}, {}, {"\nRead argument error:", "-v", "true", "\n"}},
        {{"-in", "a", "-in", "b"}, {"-in", "b"}, {}},
        {{"word"}, {"word"}, {}},
        {{"-IN", "x"}, {"-IN", "x"}, {}},
        {{"-e", "2", "-b"}, {}, {"\nUncomplete parm error:", "-b", "\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        SetUp();
        const CmdParams& p = parse(c.args);
        EXPECT_FALSE(p.ok());
        EXPECT_EQ(p.args, c.leftOver);
        EXPECT_EQ(p.errors, c.errors);
    }
    // The values after a failed parse: the first "-in" wins, and a lone "-r" keeps its default.
    SetUp();
    parse({"-in", "a", "-in", "b"});
    EXPECT_EQ(optInput, "a");
    SetUp();
    parse({"-r"});
    EXPECT_TRUE(optReject);
    EXPECT_EQ(report(), "\nParse Error\n\nUncomplete parm error: -r \n \n\nUsage : P\n" + kUsageTable);
}

TEST(CommandLineTypeWords, FamilyOfTypeWords)
{
    EXPECT_STREQ(CmdParams::typeWord<std::string>(), "string");
    EXPECT_STREQ(CmdParams::typeWord<bool>(), "bool");
    EXPECT_STREQ(CmdParams::typeWord<int>(), "int");
    EXPECT_STREQ(CmdParams::typeWord<float>(), "float");
    EXPECT_STREQ(CmdParams::typeWord<double>(), "double");
}

}  // namespace
