#include <iostream>

#include "dicom_reader.h"
#include "step_factories.h"

extern "C" {

// C-linkage factory for the dicom1 step: it creates a reader tagged with the type strings that the
// two functions below return.
cChain* create_dicom1()
{
    std::cout << "DicomReader1\n";
    auto* reader = new DicomReader1;
    reader->typeIn = getTypeIndicom1();
    reader->typeOut = getTypeOutdicom1();
    // The caller owns the returned reader.
    return reader;
}

const char* getTypeIndicom1()
{
    return "CPU::ANY";
}

const char* getTypeOutdicom1()
{
    return "CPU::u_1x16";
}
}
