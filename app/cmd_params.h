// Small command-line option parser: each declared option is looked up,
// consumed and described in a usage line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class CmdParams {
public:
    CmdParams(int argc, char** argv);

    void getString(const char* name, std::string* var, const char* comment, const std::string& def);
    void getBool(const char* name, bool* var, const char* comment, bool def);
    void getInt(const char* name, int* var, const char* comment, int def);

    // Word printed in the usage table for an option of type T.
    template <class T> static const char* typeWord();
    // Leading decimal number of text, or nothing when it does not start with one.
    static std::optional<int> scanInt(const std::string& text);

    // True when nothing is left over and no error was recorded.
    bool ok() const { return args.empty() && errors.empty(); }
    // The parse-error report with the usage table.
    void report(std::ostream& os) const;

    std::vector<std::string> args;
    std::string programName;
    std::vector<std::string> usage;
    std::vector<std::string> errors;

private:
    // Adds the usage line and finds `name`; returns the index of its value,
    // -1 when absent, -2 when it has none (error recorded, name consumed).
    int declare(const char* name, const char* typeWord, const char* comment, const std::string& def);
    void consume(int valueIndex);
};

template <> inline const char* CmdParams::typeWord<std::string>() { return "string"; }
template <> inline const char* CmdParams::typeWord<bool>() { return "bool"; }
template <> inline const char* CmdParams::typeWord<int>() { return "int"; }
template <> inline const char* CmdParams::typeWord<float>() { return "float"; }
template <> inline const char* CmdParams::typeWord<double>() { return "double"; }
