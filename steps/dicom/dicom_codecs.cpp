/*
 * Registers DCMTK's RLE, JPEG and JPEG-LS decoders the first time registerDicomDecoders runs, and
 * unregisters them when static objects are destroyed at exit.
 */
#include "dicom_codecs.h"

#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

namespace {
struct DecoderRegistration {
    DecoderRegistration()
    {
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    }
    ~DecoderRegistration()
    {
        // Cleanup runs in the reverse order of registration.
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
    }
};
}  // namespace

void registerDicomDecoders()
{
    // A function-local static is built once, even under concurrent first calls, and is destroyed
    // at exit.
    static const DecoderRegistration registration;
}
