// The painter's two GLSL programs: the shapes and the texture view.
#pragma once

namespace nv {

class GLUIPainter;

extern const char* const kWidgetVertexShader;
extern const char* const kShapeFragmentShader;
extern const char* const kTextureViewFragmentShader;

// Builds whichever of the painter's programs is missing (a failed link stays
// 0 so the next frame tries again) and looks up their uniforms.
void createWidgetPrograms(GLUIPainter& painter);

}  // namespace nv
