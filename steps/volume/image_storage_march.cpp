// ImageStorage::marchMesh: the iso-surface of the slices around the cursor.
#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>

#include "image_storage.h"
#include "scope_timer.h"
#include "mess_report.h"
#include "step_factories.h"

namespace {

// Adds key when missing, else overwrites the int in place.
void setHeaderInt(varRef& record, const char* key, int value)
{
    if (record.exists(key))
        record[key].rInt() = value;
    else
        record.add(key, value);
}

}  // namespace

void ImageStorage::marchMesh(int zReduction)
{
    ScopeTimer timer("March");
    setHeaderInt(header, "thresh", level);
    setHeaderInt(header, "zReduction", zReduction);
    const int count = static_cast<int>(images.size());
    // Takes slices from currentSlice - halfRange up to, but not including, currentSlice +
    // halfRange, cut to [0, count). With 101 slices, halfRange 50 and the cursor at 10, that is
    // slices 0 to 59.
    const int start = std::max(0, currentSlice - halfRange);
    const int end = std::min(currentSlice + halfRange, count);
    setHeaderInt(header, "startImage", start);

    Result.copyFrom(endRecord);
    if (!Result.exists("ftm")) Result.add("ftm", cArray(tFloat, 16, 1, 1));
    cArray& ftm = Result["ftm"].rCa();
    if (ftm.elemType != tFloat || int64_t(ftm.width) * ftm.height * ftm.depth < 16 || !ftm.data)
        ftm.create(tFloat, 16, 1, 1);  // an "ftm" too small for the matrix is replaced
    // All 16 floats of voxelToWorld go into ftm, which the check above guarantees can hold them.
    std::memcpy(ftm.data, voxelToWorld, sizeof voxelToWorld);

    std::unique_ptr<cChain> step;
    try {
        step.reset(create_cxcreate());
        MessText("March Mesh");
        step->process(header);
        // A one-slice range sends that slice twice, so the mesher still receives two slices.
        if (end == start + 1) {
            step->process(images[size_t(start)]);
            step->process(images[size_t(start)]);
        } else {
            for (int i = start; i < end; ++i) {
                step->process(images[size_t(i)]);
                // Progress is reported at every eighth slice index, as the fraction of the range
                // done.
                if ((i & 7) == 0) MessProgress(static_cast<float>(double(i - start) / double(end - start)));
            }
        }
        step->process(Result);
        step.reset();
    } catch (int factor) {
        step.reset();
        std::cout << std::setw(15) << factor << " factor\n";
        marchMesh(zReduction * factor + 1);
    } catch (const char* text) {
        // A thrown string ends the march, and Result is still dumped below.
        step.reset();
        std::cout << std::setw(15) << text << " mess\n";
    }
    Result.dump("::");
}
