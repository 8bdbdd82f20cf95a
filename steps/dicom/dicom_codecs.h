// DCMTK's decoders for compressed pixel data (RLE, JPEG, JPEG-LS).
#pragma once

// Registers them once for the life of the process.
void registerDicomDecoders();
