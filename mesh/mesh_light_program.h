// Sources of the mesh lighting program: light 0 of the fixed-function state,
// two-sided, with the "ampl" gain and the "Selected" column stipple.
#pragma once

extern const char* const meshLightVertexSource;
extern const char* const meshLightFragmentSource;
