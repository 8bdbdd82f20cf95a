// The header pass: the attributes of one file that the index keeps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom_reader.h"
#include "mess_report.h"
#include "slice_decoder.h"
#include "slice_file.h"
#include "slice_source.h"
#include "trace.h"

namespace {

// True only when a decode is asked for (of a named series or the file's own), a budget is given
// and some of it is left. takeDecodeTurn still checks that this slice fits.
bool mayDecode(const HeaderExtras* extras)
{
    return extras && (extras->decodeSeries || extras->decodeOwnSeries) && extras->decodeBudget &&
           extras->decodeBudget->load() > 0;
}

// o holds the row direction then the column direction. The test reads only the row's x (o[0]) and
// the column's y (o[4]), which must both be exactly 1 or both exactly -1.
bool isAxial(const float* o)
{
    return (o[0] == 1.0f && o[4] == 1.0f) || (o[0] == -1.0f && o[4] == -1.0f);
}

class Attributes {
public:
    explicit Attributes(DcmItem& item) : item_(item) {}
    // The value (several joined by backslashes) when present.
    bool get(const DcmTagKey& tag, OFString& value) const
    {
        return item_.findAndGetOFStringArray(tag, value, false).good();
    }

private:
    DcmItem& item_;
};
}  // namespace

// At most 255 characters are copied, so a longer text is cut there. For example "0.5\-3\\7"
// becomes "0.5 -3  7" and gives 0.5, -3, 0, 7: the empty value between two backslashes reads as 0.
// Values beyond capacity are ignored.
int parseNumberList(const char* text, float* out, int capacity)
{
    char buf[256];
    std::strncpy(buf, text, sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    for (char* p = buf; *p; ++p)
        if (*p == '\\') *p = ' ';

    // Every blank starts a value; an empty one (a blank or the end next) is 0.
    auto valueAt = [](const char* p) { return *p == ' ' || *p == '\0' ? 0.0f : static_cast<float>(std::atof(p)); };
    int n = 0;
    if (n < capacity) out[n++] = static_cast<float>(std::atof(buf));
    for (const char* p = buf; *p; ++p)
        if (*p == ' ' && n < capacity) out[n++] = valueAt(p + 1);
    return n;
}

// Attributes are added as they are checked. A rejection clears the whole record, including what
// was already added. Missing series number, instance number or bits stored always rejects; a
// missing position, a non-axial or missing orientation, or a non-square or unsized image rejects
// only when reject is set.
bool recordHeaderAttributes(DcmItem& header, bool reject, bool log, varRef& record, std::optional<int>& announce)
{
    auto rejected = [&record] {
        record.rNs().clear();
        return false;
    };
    const Attributes attrs(header);
    OFString value;

    // Without a position, and with reject off, the record gets 0, 0, 0. A list shorter than three
    // values leaves the rest at 0.
    float position[3] = {0, 0, 0};
    if (attrs.get(DCM_ImagePositionPatient, value)) {
        if (log) std::cout << value << "\n";
        parseNumberList(value.c_str(), position, 3);
    } else {
        if (log) std::cout << " NO position\n";
        if (reject) return rejected();
    }
    record.add("ImagePositionX", position[0]);
    record.add("ImagePositionY", position[1]);
    record.add("ImagePositionZ", position[2]);

    if (!attrs.get(DCM_SeriesNumber, value)) {
        if (log) std::cout << "no SeriesNumber\n";
        return rejected();
    }
    if (log) std::cout << "SeriesNumber " << value << "\n";
    record.add("SeriesNumber", std::atoi(value.c_str()));

    if (!attrs.get(DCM_InstanceNumber, value)) return rejected();
    if (log) std::cout << "InstanceNumber " << value << "\n";
    const int instance = std::atoi(value.c_str());
    // A status line is due for instance numbers that are multiples of ten: 30 sets announce, while
    // 31 does not.
    if (instance % 10 == 0) announce = instance;
    record.add("InstanceNumber", instance);

    if (attrs.get(DCM_AcquisitionNumber, value)) {
        if (log) std::cout << "AcquisitionNumber " << value << "\n";
        record.add("AcquisitionNumber", std::atoi(value.c_str()));
    }

    cArray orientation(tFloat, 6, 1, 1);
    if (attrs.get(DCM_ImageOrientationPatient, value)) {
        float* o = orientation.ptr<float>();
        parseNumberList(value.c_str(), o, 6);
        if (!isAxial(o)) {
            if (log) std::cout << value << "\n";
            if (reject) return rejected();
        }
    } else {
        if (log) std::cout << " NO ImageOrientationPatient\n";
        if (reject) return rejected();
    }
    // The orientation is added even when it is missing or not axial, as long as reject is off.
    record.add("ImageOrientationPatient", orientation);

    if (attrs.get(DCM_PixelSpacing, value)) {
        record.add("PixelSpacing", std::string(value.c_str()));
        // atof stops at the first backslash, so only the first spacing value becomes the
        // millimetre figure.
        record.add("PixelSpacing_mm", static_cast<float>(std::atof(value.c_str())));
    }

    if (!attrs.get(DCM_BitsStored, value)) return rejected();
    record.add("BitsStored", std::atoi(value.c_str()));

    if (attrs.get(DCM_Rows, value)) record.add("imageH", std::atoi(value.c_str()));
    if (attrs.get(DCM_Columns, value)) record.add("imageW", std::atoi(value.c_str()));

    // With reject set, both Rows and Columns must be present and equal: 512 x 512 passes, while
    // 512 x 256 is rejected.
    if (reject) {
        const bool hasW = record.exists("imageW");
        const bool hasH = record.exists("imageH");
        if (hasW && hasH && record["imageW"].rInt() != record["imageH"].rInt()) {
            if (log) record.dump("W!=H");
            return rejected();
        }
        if (!hasW || !hasH) {
            if (log) record.dump("Not Exist WH:");
            return rejected();
        }
    }
    return true;
}

bool readHeaderAttributes(const std::string& path, bool reject, bool log, varRef& record, std::optional<int>& announce,
                          HeaderExtras* extras)
{
    auto rejected = [&record] {
        record.rNs().clear();
        return false;
    };
    const std::string& pathname = path;
    if (log) TRACE(pathname);

    SliceFile file(path);
    std::string reason;
    const bool read = file.readHeader(reason);
    // With reject set, a file without the DICM mark is rejected before its read result is looked
    // at, and no drop reason is recorded for it.
    if (reject && !file.walked().dicmMark) return rejected();
    if (!read) {
        if (log) TRACE("STATUS WRONG!!!");
        if (extras) extras->dropped = reason;
        return rejected();
    }
    // recordHeaderAttributes clears the record itself when it rejects.
    if (!recordHeaderAttributes(file.header(), reject, log, record, announce)) return false;
    if (extras) {
        SliceSource described;
        if (describeSliceSource(file, described)) extras->source = described;
        const SliceSource* source = extras->source ? &*extras->source : nullptr;
        // A named series takes precedence. With only decodeOwnSeries, the file's own series number
        // is used, so takeDecodeTurn's series check passes.
        const int series = extras->decodeSeries ? *extras->decodeSeries : record["SeriesNumber"].rInt();
        if (mayDecode(extras) && takeDecodeTurn(record, series, *extras->decodeBudget))
            extras->decoded = decodeSlice(file, source, true);
    }
    return true;
}

bool takeFromBudget(std::atomic<int64_t>& budget, int64_t bytes)
{
    // On a failed exchange, `left` is reloaded with the current value, so takes made by other
    // threads are seen. The budget is never taken below zero here. For example, 1048576 left minus
    // a 512 x 512 slice (524288 bytes) leaves 524288.
    int64_t left = budget.load();
    while (left >= bytes)
        if (budget.compare_exchange_weak(left, left - bytes)) return true;
    return false;
}

bool takeDecodeTurn(const varRef& record, int series, std::atomic<int64_t>& budget)
{
    if (!record.exists("imageW") || !record.exists("imageH") || record["SeriesNumber"].rInt() != series) return false;
    // Two bytes per sample, with the product formed in 64 bits.
    return takeFromBudget(budget, int64_t(record["imageW"].rInt()) * record["imageH"].rInt() * 2);
}

void announceIndexFile(int instance)
{
    char text[64];
    std::snprintf(text, sizeof text, "Index Files %d", instance);
    MessText(text);
}

bool DicomReader1::readHeader(const std::string& path, varRef& record)
{
    std::optional<int> announce;
    HeaderExtras extras;
    const bool accepted = readHeaderAttributes(path, reject, log, record, announce, &extras);
    // The status line and the drop reason are handled after the read, on this thread.
    if (announce) announceIndexFile(*announce);
    if (!extras.dropped.empty()) drop(path, extras.dropped);
    return accepted;
}
