// Passing values of undefined length as the standard reads them: a run of
// items up to a sequence delimiter, each item of defined length passed by its
// length, each item of undefined length a data set walked to its item
// delimiter. Nesting of any depth is followed with counters, not recursion,
// and no value in it is read. The items of an explicit VR UN of undefined
// length are in implicit VR little endian.
#pragma once

#include "element_header.h"

class ByteWindow;

enum class PassResult { Passed, Ended, Broken };  // Ended: the bytes end first

// From just after the header of a value of undefined length to just after its
// sequence delimiter.
PassResult passUndefinedValue(ByteWindow& in, const ElementSyntax& s, bool unknownVr);
// From just after the header of an item of undefined length to just after its
// item delimiter.
PassResult passUndefinedItem(ByteWindow& in, const ElementSyntax& s);
