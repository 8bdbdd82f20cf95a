// The trace line: a value right-aligned in 15 columns, then its source text.
#pragma once

#include <iomanip>
#include <iostream>

#define TRACE(expr) (std::cout << "" << std::setw(15) << (expr) << " " #expr "\n")
