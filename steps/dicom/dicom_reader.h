// The DICOM series reader: the producer step of the volume chain. It indexes a
// directory tree of DICOM files, groups them into series sorted by instance
// number and sends the chosen series as a head, one record per slice and an end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dropped_files.h"
#include "slice_decoder.h"
#include "slice_source.h"
#include "step_chain.h"

class DcmDataset;
class DcmItem;

// Samples decoded ahead of the slice being sent, at most: while the first
// series is indexed (the volume loaded before is still kept then) and while
// a series is sent.
constexpr int64_t kDecodeAheadBytes = int64_t(256) << 20;

// Takes bytes from a budget shared by threads; false when too few are left.
bool takeFromBudget(std::atomic<int64_t>& budget, int64_t bytes);

// Whether the slice of an accepted record is decoded along with its header: it
// belongs to `series` and its samples fit in what is left of the budget (they
// are then taken from it).
bool takeDecodeTurn(const varRef& record, int series, std::atomic<int64_t>& budget);

class DicomReader1 : public cChain {
public:
    DicomReader1();
    ~DicomReader1() override;

    void process(varRef& event) override;
    const char* className() const override { return "DicomReader1"; }

    // Sends the events of the series chosen by the request's "entry".
    void readSeries(const std::string& directory, varRef& request);
    // Adds "data", "vmin" and "vmax" to the record (and, for the first slice,
    // the descriptive strings). On false the record is emptied.
    bool readImage(varRef& image, bool first);
    // The same with the slice already decoded (null decodes it now).
    bool readImage(varRef& image, bool first, std::unique_ptr<DecodedSlice> decoded);

    // The directory index: scan, grouping and sorting in that order.
    void buildIndex(const std::string& directory, varRef& index);
    void scanRoot(const std::string& directory, varRef& index);
    void scanDir(const std::string& absolutePath, varRef& index);
    void groupSeries(varRef& index);
    bool readHeader(const std::string& path, varRef& record);
    void sortSeries(varRef& index);

    std::string filename;
    bool log = false;
    bool reject = false;
    int64_t decodeAheadBytes = kDecodeAheadBytes;

private:
    void sendSeries(int t, varRef& index, varRef& request);
    void drop(const std::string& path, const std::string& reason, bool endsTheRead = false);

    // What the header pass of this read found for the pixel pass, by path:
    // where samples can be read directly, and the slices of the first series
    // when that is the one asked for, decoded (with their descriptive
    // strings) as their headers were read.
    std::unordered_map<std::string, SliceSource> sources_;
    std::unordered_map<std::string, std::unique_ptr<DecodedSlice>> decodedEarly_;
    bool decodeFirstSeries_ = false;
    DroppedFiles* dropped_ = nullptr;  // of the read under way
};

// What the header pass of a file hands on to the pixel pass.
struct HeaderExtras {
    std::optional<SliceSource> source;              // where the samples can be read directly
    std::optional<int> decodeSeries;                // decode an accepted file of this series at once
    bool decodeOwnSeries = false;                   // (or of its own series)
    std::atomic<int64_t>* decodeBudget = nullptr;   // (while the budget lasts),
    std::unique_ptr<DecodedSlice> decoded;          // from the file open for its header, with its descriptive strings
    std::string dropped;                            // why the file could not be read, when it could not
};

// The header part of one file's record, as DicomReader1::readHeader, touching
// nothing but the file and the record (log lines aside), so files can be read
// on several threads when log is off. announce gets the instance number whose
// status text is due ("Index Files %d").
bool readHeaderAttributes(const std::string& path, bool reject, bool log, varRef& record, std::optional<int>& announce,
                          HeaderExtras* extras = nullptr);
void announceIndexFile(int instance);
// The record's attributes from a header DCMTK holds (steps 4 to 12 of the
// header pass); false, with the record emptied, when the checks reject it.
bool recordHeaderAttributes(DcmItem& header, bool reject, bool log, varRef& record, std::optional<int>& announce);

// Reads backslash-separated numbers into out (at most capacity of them; the
// rest of out is left as it is). Returns the number of values stored.
int parseNumberList(const char* text, float* out, int capacity);

// The signed distance between slices: the largest per-slice change of the
// image position along one axis, 1.0 for one slice or no change.
float sliceStep(const varRef& first, const varRef& last, int count);
