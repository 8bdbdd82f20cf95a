#include "dicom_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <utility>
#include <vector>

#include "dicom_codecs.h"
#include "dicom_messages.h"
#include "mess_report.h"
#include "ordered_workers.h"
#include "record_keys.h"
#include "trace.h"

DicomReader1::DicomReader1()
{
    registerDicomDecoders();
}

DicomReader1::~DicomReader1()
{
    std::cout << "~DicomReader1\n";
}

void DicomReader1::process(varRef& event)
{
    if (event["eventType"].rInt() != STEP_HEAD) {
        passOn(event);
        return;
    }
    filename = event["filename"].rString();
    log = intFlag(event, "log");
    reject = intFlag(event, "reject");
    limitDicomMessages(log);
    readSeries(std::string(filename), event);
}

namespace {
// What the header pass found for the pixel pass, and the files a read could
// not take, live for one read.
class ReadScope {
public:
    ReadScope(std::unordered_map<std::string, SliceSource>& sources,
              std::unordered_map<std::string, std::unique_ptr<DecodedSlice>>& decoded, bool& decodeFirst,
              DroppedFiles*& dropped)
        : sources_(sources), decoded_(decoded), decodeFirst_(decodeFirst), dropped_(dropped)
    {
        clear();
        dropped_ = &files_;
    }
    ~ReadScope()
    {
        clear();
        dropped_ = nullptr;
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    void clear()
    {
        sources_.clear();
        decoded_.clear();
        decodeFirst_ = false;
    }
    std::unordered_map<std::string, SliceSource>& sources_;
    std::unordered_map<std::string, std::unique_ptr<DecodedSlice>>& decoded_;
    bool& decodeFirst_;
    DroppedFiles*& dropped_;
    DroppedFiles files_;
};
}  // namespace

void DicomReader1::readSeries(const std::string& directory, varRef& request)
{
    const ReadScope scope(sources_, decodedEarly_, decodeFirstSeries_, dropped_);
    varRef entryValue;
    const int entry = request.find("entry", entryValue) && entryValue.type() == tInt ? entryValue.rInt() : -1;

    varRef index;
    if (!request.find("root", index)) {
        index.create(tNameSpace);
        decodeFirstSeries_ = entry == 1;
        buildIndex(directory, index);
        decodeFirstSeries_ = false;
    }
    if (log) index.dump("root::");

    const int n = index["seriesArray"].rNsa().size();
    const int chosen = std::min(entry, n);

    for (int t = 0; t < index["seriesArray"].rNsa().size(); ++t)
        if (t + 1 == chosen || chosen == -1) sendSeries(t, index, request);

    if (log) index.dump("ns::OK::");
    varRef end;
    end.create(tNameSpace);
    end.add("eventType", int(STEP_END));
    passOn(end);
}

namespace {
// The head: a deep copy of the request with the index and the series list.
varRef makeHead(const varRef& request, const varRef& index)
{
    cNameSpace fields = request.rNs();  // shares the entries
    fields.entries().erase("root");     // the index goes in shared, not copied
    varRef head;
    head.create(tNameSpace);
    head.rNs().copyFrom(fields);

    const cNameSpaceArray& series = index["seriesArray"].rNsa();
    setKey(head, "eventType", int(STEP_HEAD));
    setKey(head, "dataType", int(STEP_DATA_SLICES));
    setKey(head, "entries", series.size());
    head.add("root", index.rNs());

    cNameSpaceArray list;
    list.reserve(series.size());
    for (const varRef& s : series.items()) {
        varRef item;
        item.create(tNameSpace);
        item.add("SeriesNumber", s["SeriesNumber"].rInt());
        item.add("images", s["images"].rNsa().size());
        list.push_back(item);
    }
    setKey(head, "seriesArrayHeader", list);
    return head;
}

// Paths of the slices to decode ahead; a record without one decodes nothing
// and fails its own lookup when its turn comes.
std::vector<std::string> slicePaths(const cNameSpaceArray& images)
{
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(images.size()));
    for (const varRef& im : images.items()) {
        varRef path;
        paths.push_back(im.find("fullpath", path) && path.type() == tString ? path.rString() : std::string());
    }
    return paths;
}

// How many slices may be decoded ahead of the one sent.
int aheadLimit(const cNameSpaceArray& images, int64_t aheadBytes)
{
    if (images.size() == 0) return 2 * fileWorkerThreads();
    varRef w, h;
    const varRef& first = images[0];
    const bool sized = first.find("imageW", w) && w.type() == tInt && first.find("imageH", h) && h.type() == tInt;
    const int64_t bytes = sized ? std::max<int64_t>(int64_t(w.rInt()) * h.rInt() * 2, 1) : int64_t(512) * 512 * 2;
    return static_cast<int>(std::clamp<int64_t>(aheadBytes / bytes, 2 * fileWorkerThreads(), 4096));
}

bool positionOf(const varRef& image, const char* key, float& v)
{
    varRef value;
    if (!image.find(key, value)) return false;
    v = value.rFloat();
    return true;
}

// The trace lines name the slice record `image`.
void traceSlice(float SliceThick, const varRef& image)
{
    TRACE(SliceThick);
    TRACE(image["imageW"].rInt());
    TRACE(image["imageH"].rInt());
}
}  // namespace

float sliceStep(const varRef& first, const varRef& last, int count)
{
    float step = 1.0f;
    if (count > 1) {
        const float gaps = static_cast<float>(count - 1);
        float f, l;
        if (positionOf(last, "ImagePositionZ", l) && positionOf(first, "ImagePositionZ", f)) {
            step = (l - f) / gaps;
            if (positionOf(last, "ImagePositionX", l) && positionOf(first, "ImagePositionX", f)) {
                const float dx = (l - f) / gaps;
                if (std::fabs(dx) > std::fabs(step)) step = dx;
                if (positionOf(last, "ImagePositionY", l) && positionOf(first, "ImagePositionY", f)) {
                    const float dy = (l - f) / gaps;
                    if (std::fabs(dy) > std::fabs(step)) step = dy;
                }
            }
        }
    }
    if (std::fabs(step) < 0.01f) step = 1.0f;
    return step;
}

void DicomReader1::sendSeries(int t, varRef& index, varRef& request)
{
    varRef head = makeHead(request, index);
    MessText("Go Read Images");

    const cNameSpaceArray& images = index["seriesArray"][t]["images"].rNsa();
    const int m = images.size();
    // Slices not decoded with their headers are decoded ahead on the workers
    // and taken here in order.
    const std::vector<std::string> paths = slicePaths(images);
    std::vector<std::unique_ptr<DecodedSlice>> decoded(static_cast<size_t>(m));
    std::vector<const SliceSource*> sources(static_cast<size_t>(m), nullptr);
    for (int i = 0; i < m; ++i) {
        const auto at = static_cast<size_t>(i);
        const auto early = decodedEarly_.find(paths[at]);
        if (early != decodedEarly_.end() && early->second) {
            decoded[at] = std::move(early->second);
            continue;
        }
        const auto source = sources_.find(paths[at]);
        if (source != sources_.end()) sources[at] = &source->second;
    }

    // The workers also make the copies of the index records, ahead of the
    // slice being sent; a copy that fails there is made again here and throws.
    // The value tree is for one thread (its counts are plain integers): while
    // the workers run, the index is only read, each record by the worker of
    // its job (a copy into a fresh namespace shares and counts nothing), and
    // this thread reads what it needs of it before they start, and a record
    // again only once its job is done.
    const float step = m > 0 ? sliceStep(images[0], images[m - 1], m) : 1.0f;
    std::vector<varRef> copies(static_cast<size_t>(m));
    const int workers = m > 1 ? fileWorkerThreads() : 0;
    OrderedWorkers preparing(m, workers, aheadLimit(images, decodeAheadBytes), [&](int i) {
        const auto at = static_cast<size_t>(i);
        varRef copy;
        copy.create(tNameSpace);
        copy.rNs().copyFrom(images[i].rNs());
        copies[at] = copy;
        if (decoded[at]) return;  // decoded with its header
        // The first slice's descriptive strings come with it.
        decoded[at] = paths[at].empty() ? std::make_unique<DecodedSlice>() : decodeSlice(paths[at], sources[at], i == 0);
    });
    for (int i = 0; i < m; ++i) {
        preparing.wait(i);
        varRef image = copies[static_cast<size_t>(i)];
        copies[static_cast<size_t>(i)] = varRef();
        if (!image.isSet()) {
            image.create(tNameSpace);
            image.rNs().copyFrom(images[i].rNs());
        }
        if (i % 8 == 0) MessProgress(static_cast<float>(i) / static_cast<float>(m));

        // A slice that cannot be decoded ends the read; the successor never
        // sees an emptied record.
        if (!readImage(image, i == 0, std::move(decoded[static_cast<size_t>(i)]))) throwError("[%s] not found", "data");

        if (i == 0) {
            image.dump("image0::");
            setKey(head, "dataX", image["imageW"].rInt());
            setKey(head, "dataY", image["imageH"].rInt());
            traceSlice(step, image);

            varRef bp;
            bp.create(tNameSpace);
            bp.add("ImagePositionX", image["ImagePositionX"].rFloat());
            bp.add("ImagePositionY", image["ImagePositionY"].rFloat());
            bp.add("ImagePositionZ", image["ImagePositionZ"].rFloat());
            bp.add("pixelSpacing_mm", image["PixelSpacing_mm"].rFloat());
            bp.add("imageThick", step);
            bp.add("rfov_mm", static_cast<float>(image["imageW"].rInt() * image["PixelSpacing_mm"].rFloat()));
            setKey(head, "bp", bp.rNs());
            setKey(head, "imageThick_mm", step);
            setKey(head, "dataFormat", std::string("CPU::u_1x16"));
            setKey(head, "numDataEvents", m);
            passOn(head);
            if (log) head.dump("Head::");
        }

        // The working copy goes on as it is: nothing here uses it afterwards.
        passOn(image);
    }
}
