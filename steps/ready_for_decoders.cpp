/*
 * Runs three steps and stops at the first failure; the pixel check fills the input that the join
 * needs.
 */
#include "ready_for_decoders.h"

#include "first_frame_join.h"
#include "modality_lut_bound.h"
#include "sound_pixel_data.h"

bool readyForDecoders(DcmDataset& ds)
{
    FirstFrameInput input;
    return soundPixelData(ds, input) && modalityLutWithinDescriptor(ds) && joinFirstFrame(input);
}
