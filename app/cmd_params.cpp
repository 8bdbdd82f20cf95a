/*
 * Parses options through successive get calls. Each call's declare records a usage line and finds
 * the option's name among the remaining arguments, and consume erases the name and its value.
 * Whatever is left after all calls is an unknown option. Errors build up as text pieces, and
 * report prints the leftovers, the errors and the usage table together, while ok checks both
 * lists.
 */
#include "cmd_params.h"

#include <climits>
#include <cstdlib>
#include <iomanip>
#include <sstream>

// Leading decimal number as "%d" reads it (blanks, sign, digits, rest ignored),
// held to the int range instead of overflowing.
std::optional<int> CmdParams::scanInt(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const long long value = std::strtoll(start, &end, 10);
    // strtoll skips blanks and takes a sign, and with no digits end stays at start. Values beyond
    // long long saturate there and are then clamped here, so "99999999999" gives INT_MAX.
    if (end == start) return std::nullopt;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

CmdParams::CmdParams(int argc, char** argv)
{
    if (argc > 0 && argv[0]) programName = argv[0];
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
}

int CmdParams::declare(const char* name, const char* typeWord, const char* comment, const std::string& def)
{
    std::ostringstream line;
    line << std::left << std::setw(20) << name << std::setw(20) << typeWord << std::setw(20) << comment
         << std::setw(20) << def;
    usage.push_back(line.str());

    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        // A name given as the last argument has no value, so only the name is erased and it does
        // not also show up as unknown.
        if (i + 1 == args.size()) {
            errors.push_back("\nUncomplete parm error:");
            errors.push_back(name);
            errors.push_back("\n");
            args.erase(args.begin() + static_cast<long>(i));
            return -2;
        }
        return static_cast<int>(i + 1);
    }
    return -1;
}

void CmdParams::consume(int valueIndex)
{
    // Erases the name at valueIndex - 1 together with its value, so later searches see only
    // unconsumed arguments. Only the first occurrence of a name is ever taken.
    args.erase(args.begin() + valueIndex - 1, args.begin() + valueIndex + 1);
}

void CmdParams::getString(const char* name, std::string* var, const char* comment, const std::string& def)
{
    const int at = declare(name, typeWord<std::string>(), comment, def);
    *var = def;
    if (at < 0) return;
    *var = args[static_cast<size_t>(at)];
    consume(at);
}

void CmdParams::getBool(const char* name, bool* var, const char* comment, bool def)
{
    const int at = declare(name, typeWord<bool>(), comment, def ? "1" : "0");
    *var = def;
    if (at < 0) return;
    const std::string& value = args[static_cast<size_t>(at)];
    if (value == "on" || value == "1") {
        *var = true;
    } else if (value == "off" || value == "0") {
        *var = false;
    } else {
        errors.push_back("\nRead argument error:");
        errors.push_back(name);
        errors.push_back(value);
        errors.push_back("\n");
    }
    consume(at);
}

void CmdParams::getInt(const char* name, int* var, const char* comment, int def)
{
    const int at = declare(name, typeWord<int>(), comment, std::to_string(def));
    *var = def;
    if (at < 0) return;
    // A value with no leading number keeps the default and is still consumed, and no error is
    // recorded.
    if (const auto value = scanInt(args[static_cast<size_t>(at)])) *var = *value;
    consume(at);
}

void CmdParams::report(std::ostream& os) const
{
    os << "\n" << "Parse Error" << "\n";
    if (!args.empty()) {
        os << "Unknow Parametr(s) : ";
        for (const std::string& a : args) os << a << " ";
        os << "\n";
    }
    if (!errors.empty()) {
        for (const std::string& e : errors) os << e << " ";
        os << "\n";
    }
    os << "\nUsage : " << programName << "\n";
    os << std::left << std::setw(20) << "Option String" << std::setw(20) << "Type Of Argument" << std::setw(20)
       << "Comment" << std::setw(20) << "Default Value" << "\n\n";
    for (const std::string& line : usage) os << line << " \n";
}
