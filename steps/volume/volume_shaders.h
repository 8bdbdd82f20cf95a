// GLSL texts of the volume and slice programs.
#pragma once

// Each is a GLSL source text held as a C string, declared here and defined in one translation unit
// so every includer shares that same text.
extern const char* const kSlabVertexShader;
extern const char* const kDiskVertexShader;
extern const char* const kSlabFragmentShader;
extern const char* const kMaxFragmentShader;
extern const char* const kMinFragmentShader;
extern const char* const kCrossingFragmentShader;
extern const char* const kSliceVertexShader;
extern const char* const kSlicePlainFragmentShader;
extern const char* const kSliceKnnFragmentShader;
