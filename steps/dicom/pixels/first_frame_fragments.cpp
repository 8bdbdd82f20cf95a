#include "first_frame_fragments.h"

bool firstFrameEnd(const FragmentItems& items, uint64_t frames, bool jpegLs, FrameEnd& end)
{
    const FrameEnd all{items.count, items.sequenceEnd};
    if (items.count < 2 || frames < 1 || frames > items.count - 1) return false;
    if (frames == items.count - 1)
        end = items.count == 2 ? all : items.second;
    else if (frames == 1)
        end = all;
    else if (items.tableLength == frames * 4 && items.byTable.item != 0)
        end = items.byTable;
    else if ((jpegLs ? items.byJpegLsStart : items.byFrameStart).item != 0)
        end = jpegLs ? items.byJpegLsStart : items.byFrameStart;
    else if (!jpegLs)
        end = all;
    else
        return false;
    return end.item >= 2;
}
