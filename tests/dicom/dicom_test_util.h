// Helpers shared by the DICOM reader tests.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dataset_changes.h"
#include "dicom_fixtures.h"
#include "dicom_reader.h"
#include "forked_run.h"
#include "mess_box.h"
#include "read_request.h"
#include "slice_decoder.h"
#include "slice_routes.h"
#include "step_factories.h"

namespace dicomtest {

// Slice z of the phantom, changed by `change`, saved uncompressed at path.
inline void writeSlice(const std::string& path, const dicomfx::Phantom& p, int z, const Mutation& change = {})
{
    auto file = dicomfx::phantomSlice(p, z);
    if (change) change(*file->getDataset());
    dicomfx::saveSlice(*file, path, dicomfx::Codec::Raw);
}

struct NamedChange {
    const char* name;
    Mutation change;
};

// Changes after which no decoder reads the file: no samples, or colour ones.
inline std::vector<NamedChange> undecodableChanges()
{
    return {{"no pixel data", removeTag(DCM_PixelData)}, {"colour", setTag(DCM_PhotometricInterpretation, "RGB")}};
}

// A small phantom with the given stored layout and rescale.
inline dicomfx::Phantom storedLayout(int rows, int cols, int slices, int bits, bool isSigned, double slope,
                                     double intercept)
{
    dicomfx::Phantom p;
    p.rows = rows;
    p.cols = cols;
    p.slices = slices;
    p.bitsStored = bits;
    p.signedPixels = isSigned;
    p.slope = slope;
    p.intercept = intercept;
    return p;
}

// Keeps every event it is given.
struct CollectSink : cChain {
    std::vector<varRef> events;
    void process(varRef& e) override { events.push_back(e); }
    std::vector<int> types() const
    {
        std::vector<int> t;
        for (const varRef& e : events) t.push_back(e["eventType"].rInt());
        return t;
    }
};

// Runs one request through a reader made by the factory into a collecting sink.
struct ReadRun {
    CollectSink sink;
    std::string out;
    std::string error = "";

    explicit ReadRun(varRef req)
    {
        testing::internal::CaptureStdout();
        cChain* reader = create_dicom1();
        reader->setNext(&sink);
        try {
            reader->process(req);
        } catch (const char* text) {
            error = text;
        }
        delete reader;
        out = testing::internal::GetCapturedStdout();
    }
    const varRef& head(int i = 0) const { return sink.events.at(static_cast<size_t>(i)); }
};

// A phantom of 16 x 16 slices.
inline dicomfx::Phantom smallSeries(int slices)
{
    dicomfx::Phantom p;
    p.rows = p.cols = 16;
    p.slices = slices;
    return p;
}

// What the progress box was asked to show, one entry per redraw.
struct BoxLog {
    struct Item {
        std::string text;
        float progress;
    };
    static std::vector<Item>& items()
    {
        static std::vector<Item> log;
        return log;
    }
    static void draw(MessBox& box) { items().push_back({box.text, box.progress}); }
    BoxLog()
    {
        items().clear();
        MessOpen(draw);
    }
    ~BoxLog() { MessDestroy(); }
};

// Reads of phantom directories in children: ten seconds each (a safety net:
// a read takes well under a second), 600 MB of address space, a child per
// core at a time.
inline ForkLimits phantomReadLimits()
{
    return ForkLimits{10, 0, std::max(1u, std::thread::hardware_concurrency()), uint64_t(600) << 20};
}

// The read of a directory (strict checks off) as text: the error, the slices
// sent, and whether they hold the phantom's samples.
inline std::string phantomReadOutcome(const std::string& dir, const dicomfx::Phantom& p)
{
    ReadRun run(request(dir, 0));
    int slices = 0;
    bool phantom = true;
    for (const varRef& e : run.sink.events) {
        if (e["eventType"].rInt() != STEP_DATA) continue;
        const cArray& a = e["data"].rCa();
        const auto* s = a.ptr<unsigned short>();
        phantom = phantom && std::vector<uint16_t>(s, s + a.width * a.height) == dicomfx::expectedFrame(p, slices);
        ++slices;
    }
    return "error=" + run.error + " slices=" + std::to_string(slices) + (phantom ? " phantom" : " other");
}

}  // namespace dicomtest

namespace dicomtest {

// Whether the checks before the decoders take the file.
inline bool checkTakes(const std::string& path)
{
    DcmFileFormat frame;
    return loadSliceFrame(path, frame);
}

// The same for a data set built in memory, written as a file in a transfer
// syntax.
inline bool checkTakes(DcmDataset& ds, E_TransferSyntax xfer)
{
    const TempDir dir;
    const std::string path = dir / "data set.dcm";
    DcmFileFormat file(&ds);
    if (file.saveFile(path.c_str(), xfer).bad()) return false;
    return checkTakes(path);
}

}  // namespace dicomtest
