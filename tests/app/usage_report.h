// The usage table as the program prints it, for the command-line tests.
#pragma once

#include <string>

// Must match the program's printed table byte for byte, including the column padding, the blank
// line after the header and each trailing newline; the defaults shown equal the ones resetOptions
// sets in the fixture.
inline const std::string kUsageTable =
    "Option String       Type Of Argument    Comment             Default Value       \n\n"
    "-in                 string               Input File                              \n"
    "-out                string               output File name                        \n"
    "-r                  bool                reject no axial     1                    \n"
    "-v                  bool                Dicom log           0                    \n"
    "-p                  bool                Process on init     0                    \n"
    "-e                  int                 dicom entry         1                    \n"
    "-l                  int                 start Level         -450                 \n"
    "-m                  int                 minMeshSize         150                  \n"
    "-c                  bool                Color Set Debug     0                    \n"
    "-b                  int                 border width pixels 25                   \n";

// The whole report for the arguments -r yes -q under program name `program`.
inline std::string badBoolAndLeftOverReport(const std::string& program)
{
    // The parts come in a fixed order: the parse error, the unknown leftover option, the rejected
    // bool with its value, then the usage line with the program name and the table; the wording is
    // kept exactly as printed, because tests compare the whole string.
    return "\nParse Error\n"
           "Unknow Parametr(s) : -q \n"
           "\nRead argument error: -r yes \n \n"
           "\nUsage : " + program + "\n" + kUsageTable;
}
