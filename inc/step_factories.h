// The processing steps' exported factories and type tags.
#pragma once

class cChain;

extern "C" {
cChain* create_dicom1();
cChain* create_cxcreate();
const char* getTypeIndicom1();
const char* getTypeOutdicom1();
const char* getTypeIncxcreate();
const char* getTypeOutcxcreate();
}
