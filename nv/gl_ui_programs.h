// The painter's GLSL programs: the shapes, the texture view and the frame
// batch.
#pragma once

namespace nv {

class GLUIBatch;
class GLUIPainter;

extern const char* const kWidgetVertexShader;
extern const char* const kShapeFragmentShader;
extern const char* const kTextureViewFragmentShader;
extern const char* const kBatchVertexShader;
extern const char* const kBatchFragmentShader;

// Compiles one shader; 0 on failure (the log goes to standard error).
unsigned compileGLSLShader(unsigned type, const char* source);

// Builds whichever of the painter's programs is missing (a failed link stays
// 0 so the next frame tries again) and looks up their uniforms.
void createWidgetPrograms(GLUIPainter& painter);
// Builds the batch program when it is missing, with its attributes at the
// indices of BatchAttribute.
void createBatchProgram(GLUIBatch& batch);

}  // namespace nv
