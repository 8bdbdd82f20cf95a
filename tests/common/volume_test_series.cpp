/*
 * Builds the namespace records of a synthetic series: a head carrying size, slice count,
 * thickness, position and optional entries, one record of 16-bit samples per slice, and an end
 * record. The records are either passed in that order to an ImageStorage's process or written one
 * after another to a file through BIOfs. Samples come from the series' value function shifted by
 * 32768.
 */
#include "volume_test_series.h"

#include "bio.h"

varRef makeSeriesHead(const TestSeries& s)
{
    varRef head;
    head.create(tNameSpace);
    head.add("eventType", static_cast<int>(STEP_HEAD));
    head.add("dataType", static_cast<int>(STEP_DATA_SLICES));
    head.add("filename", "test-series");
    head.add("dataX", s.width);
    head.add("dataY", s.height);
    head.add("numDataEvents", s.slices);
    head.add("dataFormat", "CPU::u_1x16");
    head.add("imageThick_mm", s.thick);
    // A negative entries count leaves out both "entries" and "seriesArrayHeader".
    if (s.entries >= 0) {
        head.add("entries", s.entries);
        cNameSpaceArray list;
        // Each entry gets series number i + 1 and the full slice count as its image count.
        for (int i = 0; i < s.entries; ++i) {
            varRef item;
            item.create(tNameSpace);
            item.add("SeriesNumber", i + 1);
            item.add("images", s.slices);
            list.push_back(item);
        }
        head.add("seriesArrayHeader", list);
    }
    // The empty namespace is added first and then filled through the reference into the head.
    head.add("bp", cNameSpace());
    varRef& bp = head["bp"];
    bp.add("ImagePositionX", s.position[0]);
    bp.add("ImagePositionY", s.position[1]);
    bp.add("ImagePositionZ", s.position[2]);
    // Spacing is field of view over width: the default 8 mm over 8 columns gives 1 mm.
    bp.add("pixelSpacing_mm", s.rfov / static_cast<float>(s.width));
    bp.add("imageThick", s.thick);
    bp.add("rfov_mm", s.rfov);
    return head;
}

varRef makeSeriesSlice(const TestSeries& s, int z)
{
    varRef slice;
    slice.create(tNameSpace);
    slice.add("eventType", static_cast<int>(STEP_DATA));
    slice.add("fullpath", "slice" + std::to_string(z));
    slice.add("InstanceNumber", z + 1);
    slice.add("data", cArray());
    cArray& data = slice["data"].rCa();
    data.create(tUshort, s.width, s.height, 1);
    uint16_t* samples = data.ptr<uint16_t>();
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            samples[y * s.width + x] = static_cast<uint16_t>(s.value(x, y, z) + 32768);
    slice.add("vmin", -1000.0);
    slice.add("vmax", 1000.0);
    return slice;
}

varRef makeSeriesEnd()
{
    varRef end;
    end.create(tNameSpace);
    end.add("eventType", static_cast<int>(STEP_END));
    return end;
}

void feedSeries(ImageStorage& store, const TestSeries& s)
{
    feedSeries(store, s, makeSeriesHead(s));
}

// The head is processed first, then slices in ascending z, then the end record, each through the
// same store.
void feedSeries(ImageStorage& store, const TestSeries& s, varRef head)
{
    store.process(head);
    for (int z = 0; z < s.slices; ++z) {
        varRef slice = makeSeriesSlice(s, z);
        store.process(slice);
    }
    varRef end = makeSeriesEnd();
    store.process(end);
}

void writeSeriesFile(const std::string& path, const TestSeries& s, const std::function<void(varRef& head)>& changeHead)
{
    BIOfs file(path.c_str(), true);
    // A copy, so the caller's series keeps its entries while the written head leaves them out.
    TestSeries stored = s;
    stored.entries = -1;
    varRef head = makeSeriesHead(stored);
    // Runs before the head is written, so its changes reach the file.
    if (changeHead) changeHead(head);
    head.write(file);
    for (int z = 0; z < s.slices; ++z) makeSeriesSlice(s, z).write(file);
    makeSeriesEnd().write(file);
}

// The head holds only eventType and the two sizes; no slices or end record follow.
void writeSeriesHeadAlone(const std::string& path, int width, int height)
{
    varRef head;
    head.create(tNameSpace);
    head.add("eventType", static_cast<int>(STEP_HEAD));
    head.add("dataX", width);
    head.add("dataY", height);
    BIOfs file(path.c_str(), true);
    head.write(file);
}
