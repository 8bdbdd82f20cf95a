// What a loaded slice must pass, and how its data set is set up, before any of
// DCMTK's decoders sees it, on every route.
#pragma once

class DcmDataset;

// The pixel data check and the modality LUT bound; then the fragments the
// decoders read for the first frame are joined into one. False when the file
// is refused.
bool readyForDecoders(DcmDataset& ds);
