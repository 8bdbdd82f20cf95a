/*
 * Re-marches the volume with a growing slice reduction until the stored mesh tree fits the byte
 * budget, showing each oversize try in the progress box.
 */
#include "mesh_budget.h"

#include "image_storage.h"
#include "mess_report.h"
#include "trace.h"

int marchWithinBudget(ImageStorage& image, int64_t budget)
{
    ImageStorage* imageSt = &image;  // the trace lines show the expressions
    int ReduceFactor = 1;
    for (;;) {
        imageSt->marchMesh(ReduceFactor);
        const int64_t size = static_cast<int64_t>(imageSt->Result.calcStoreSize());
        if (size <= budget) return ReduceFactor;
        TRACE(imageSt->Result.calcStoreSize());
        MessText("Mesh too big");
        // Scales the factor by the overshoot, plus one: 300 million bytes at factor 1 against 150
        // million gives 3.
        ReduceFactor = static_cast<int>(static_cast<double>(size * ReduceFactor) / static_cast<double>(budget) + 1);
        TRACE(ReduceFactor);
    }
}
