/*
 * Reads the syntax the pixel data was loaded in and, for an encapsulated syntax, the pixel
 * sequence of that representation; fragments stays null when DCMTK cannot supply it.
 */
#include "pixel_fragments.h"

#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>

OriginalPixels originalPixels(DcmPixelData& pixels)
{
    OriginalPixels original;
    const DcmRepresentationParameter* repParam = nullptr;
    pixels.getOriginalRepresentationKey(original.syntax, repParam);
    if (DcmXfer(original.syntax).isEncapsulated() &&
        pixels.getEncapsulatedRepresentation(original.syntax, repParam, original.fragments).bad())
        original.fragments = nullptr;
    return original;
}
