// Series records made in tests: a head, slices of computed samples and an end
// record, fed into a volume store or written as a series file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image_storage.h"

struct TestSeries {
    int width = 8;
    int height = 8;
    int slices = 4;
    float rfov = 8.0f;       // mm across a slice
    float thick = 1.0f;      // signed slice step, mm
    float position[3] = {0, 0, 0};
    int entries = -1;        // "entries" of the head; -1 leaves it out
    // Modality value of voxel (x, y, z); the stored sample is value + 32768.
    std::function<int(int x, int y, int z)> value = [](int, int, int) { return 0; };
};

varRef makeSeriesHead(const TestSeries& s);
varRef makeSeriesSlice(const TestSeries& s, int z);
varRef makeSeriesEnd();
// Head, slices and end record into the store.
void feedSeries(ImageStorage& store, const TestSeries& s);
// The same with a head of the caller's making.
void feedSeries(ImageStorage& store, const TestSeries& s, varRef head);
// The series file of s: head without "entries", slices, end record; the
// head changed by changeHead first when given.
void writeSeriesFile(const std::string& path, const TestSeries& s,
                     const std::function<void(varRef& head)>& changeHead = {});
// A series file that holds only a head of this size (eventType, dataX and
// dataY: 74 bytes).
void writeSeriesHeadAlone(const std::string& path, int width, int height);
