// The longest values of the attributes the read takes: the most their VR
// allows per value (DCMTK's table of VRs, four bytes per character where the
// VR counts characters) times the values the read takes.
#pragma once

#include <cstdint>

class DcmTagKey;

// Taken as many values as the attribute holds ("1-n").
constexpr unsigned kAnyValues = 0;

// The most bytes `values` values of the attribute (its VR from the data
// dictionary) take with their separators; for kAnyValues, no bound.
uint64_t mostValueBytes(const DcmTagKey& tag, unsigned values);

// For an attribute the header pass, the pixel data check or the decoders read
// as a value: the most bytes of it they take (mostValueBytes, UINT64_MAX for
// any number of values). False for any other attribute.
bool readAttributeLimit(uint16_t group, uint16_t element, uint64_t& mostBytes);
