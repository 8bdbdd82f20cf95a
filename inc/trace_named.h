// A trace line whose source text is given separately from the value printed.
#pragma once

#include <iomanip>
#include <iostream>

template <class T> void traceNamed(const T& value, const char* text)
{
    std::cout << "" << std::setw(15) << value << " " << text << "\n";
}
