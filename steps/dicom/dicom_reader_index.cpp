// The directory walk, the grouping into series and the sorting by instance number.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dicom_reader.h"
#include "dir_listing.h"
#include "ordered_workers.h"
#include "trace.h"

namespace {
using DirId = std::pair<dev_t, ino_t>;

std::string joinPath(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Puts the working directory back when the scan ends, also by an exception.
class WorkingDirectoryGuard {
public:
    explicit WorkingDirectoryGuard(std::string dir) : dir_(std::move(dir)) {}
    ~WorkingDirectoryGuard()
    {
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) {
            // The old directory is gone; nothing to go back to.
        }
    }
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

private:
    std::string dir_;
};

// Depth first, a folder's own files after those of its sub-folders. Each
// directory is walked once, so links that lead back up end the walk.
void walk(const std::string& path, varRef& index, std::set<DirId>& visited)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) return;

    DirListing listing;
    listing.refresh(path);
    for (const std::string& dir : listing.dirs)
        if (dir != "..") walk(joinPath(path, dir), index, visited);

    for (const std::string& file : listing.files) {
        if (!index.exists("pathArray")) index.add("pathArray", cNameSpaceArray());
        varRef item;
        item.create(tNameSpace);
        item.add("fullpath", joinPath(path, file));
        index["pathArray"].rNsa().push_back(item);
    }
}
}  // namespace

void DicomReader1::buildIndex(const std::string& directory, varRef& index)
{
    scanRoot(directory, index);
    groupSeries(index);
    sortSeries(index);
}

void DicomReader1::scanRoot(const std::string& directory, varRef& index)
{
    {
        WorkingDirectoryGuard back(currentDirectory());
        // A directory that cannot be entered gives no files.
        if (chdir(directory.c_str()) == 0) scanDir(currentDirectory(), index);
    }
    if (log) index.dump("root::");
}

void DicomReader1::scanDir(const std::string& absolutePath, varRef& index)
{
    std::set<DirId> visited;
    walk(absolutePath, index, visited);
}

void DicomReader1::groupSeries(varRef& index)
{
    const cNameSpaceArray& paths = index["pathArray"].rNsa();
    const int count = paths.size();
    std::vector<std::string> fullpaths;
    fullpaths.reserve(static_cast<size_t>(count));
    for (const varRef& item : paths.items()) fullpaths.push_back(item["fullpath"].rString());

    // Headers are read ahead on the workers (in order here when logging, so
    // the log lines keep the order of the files) and grouped here in order.
    // A record made on a worker is touched here only once its job is done; one
    // made here before the workers start stays here.
    struct Header {
        varRef record;
        bool accepted = false;
        std::optional<int> announce;
        HeaderExtras extras;
    };
    std::vector<Header> headers(static_cast<size_t>(count));
    std::atomic<int64_t> decodeBudget{decodeAheadBytes};
    auto readOne = [&](int i, std::optional<int> decodeSeries, bool decodeOwnSeries) {
        Header& h = headers[static_cast<size_t>(i)];
        varRef record;
        record.create(tNameSpace);
        record.add("eventType", int(STEP_DATA));
        record.add("fullpath", fullpaths[static_cast<size_t>(i)]);
        h.extras.decodeSeries = decodeSeries;
        h.extras.decodeOwnSeries = decodeOwnSeries;
        h.extras.decodeBudget = &decodeBudget;
        h.accepted = readHeaderAttributes(fullpaths[static_cast<size_t>(i)], reject, log, record, h.announce, &h.extras);
        h.record = record;
    };
    // When the first series is the one to send, the first accepted file names
    // it (and is decoded here) and the workers decode its slices along with
    // their headers.
    int readHere = 0;
    std::optional<int> firstSeries;
    if (decodeFirstSeries_ && !log)
        while (readHere < count && !firstSeries) {
            readOne(readHere, std::nullopt, true);
            Header& h = headers[static_cast<size_t>(readHere++)];
            if (h.accepted) firstSeries = h.record["SeriesNumber"].rInt();
        }
    OrderedWorkers reading(count, log ? 0 : fileWorkerThreads(), count, [&](int i) {
        if (i >= readHere) readOne(i, firstSeries, false);
    });

    std::unordered_map<int, int> seriesAt;  // series number -> position in "seriesArray"
    for (int i = 0; i < count; ++i) {
        reading.wait(i);
        Header& h = headers[static_cast<size_t>(i)];
        if (h.announce) announceIndexFile(*h.announce);
        const std::string& fullpath = fullpaths[static_cast<size_t>(i)];
        if (!h.extras.dropped.empty()) drop(fullpath, h.extras.dropped);
        if (!h.accepted) continue;
        const varRef record = h.record;
        h.record = varRef();
        if (log) TRACE(fullpath);
        if (h.extras.source) sources_[fullpath] = *h.extras.source;
        if (h.extras.decoded) decodedEarly_[fullpath] = std::move(h.extras.decoded);

        if (!index.exists("seriesArray")) index.add("seriesArray", cNameSpaceArray());
        cNameSpaceArray& series = index["seriesArray"].rNsa();
        const int number = record["SeriesNumber"].rInt();
        const auto found = seriesAt.find(number);
        if (found != seriesAt.end()) {
            series[found->second]["images"].rNsa().push_back(record);
            continue;
        }
        varRef entry;
        entry.create(tNameSpace);
        entry.add("images", cNameSpaceArray());
        entry["images"].rNsa().push_back(record);
        entry.add("SeriesNumber", number);
        seriesAt.emplace(number, series.size());
        series.push_back(entry);
    }
    // Each image went in at the front of its series.
    varRef series;
    if (index.find("seriesArray", series))
        for (varRef& s : series.rNsa().items()) {
            std::vector<varRef>& images = s["images"].rNsa().items();
            std::reverse(images.begin(), images.end());
        }
}

void DicomReader1::sortSeries(varRef& index)
{
    cNameSpaceArray& seriesArray = index["seriesArray"].rNsa();
    int s = 0;
    while (s < seriesArray.size()) {
        cNameSpaceArray& images = seriesArray[s]["images"].rNsa();
        const int m = images.size();
        if (m < 2 && reject) {
            TRACE("Less 2 erase");
            seriesArray.items().erase(seriesArray.items().begin() + s);
            continue;
        }

        std::vector<std::pair<int, int>> order;  // (InstanceNumber, position)
        order.reserve(static_cast<size_t>(m));
        int minNum = 65535;
        for (int i = 0; i < m; ++i) {
            const int number = images[i]["InstanceNumber"].rInt();
            minNum = std::min(minNum, number);
            order.emplace_back(number, i);
        }
        std::sort(order.begin(), order.end());
        std::vector<varRef> sorted;
        sorted.reserve(static_cast<size_t>(m));
        for (const auto& entry : order) sorted.push_back(images[entry.second]);
        images.items().swap(sorted);

        for (int im = 0; im < m; ++im) {
            if (images[im]["InstanceNumber"].rInt() == minNum + im) continue;
            TRACE("Error Image Missied");
            TRACE(images[im]["InstanceNumber"].rInt());
            TRACE(minNum+im);
            break;
        }
        ++s;
    }
}
