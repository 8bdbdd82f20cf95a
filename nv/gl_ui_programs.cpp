#include "gl_ui_programs.h"

#include <cstdio>
#include <vector>

#include "gl_ui_batch.h"
#include "gl_ui_painter.h"
#include "gpu_util_gl.h"

namespace nv {

const char* const kWidgetVertexShader =
    "#version 120\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";

// The vertices encode a distance in pixels: (s, t) is the offset from the
// shape's inner part, or with a third coordinate u the offset from a circle
// of radius |u| that turns the distance around a bend. Up to zones.y the
// shape has the fill colour, beyond it the border colour, beyond zones.x it
// fades out within about two pixels.
#define NV_SHAPE_COLOR_FUNCTION                                      \
    "vec4 shapeColor(vec3 c, vec4 fill, vec4 border, vec2 zones)\n" \
    "{\n"                                                            \
    "    float turn = c.y > 0.0 ? 1.0 : 0.0;\n"                      \
    "    float r = turn * abs(c.z);\n"                               \
    "    float dir = sign(c.z);\n"                                   \
    "    vec2 p = vec2(c.x + dir * r, c.y);\n"                       \
    "    float l = abs(length(p) - r);\n"                            \
    "    float a = clamp(l - zones.x, 0.0, 2.0);\n"                  \
    "    float b = clamp(l - zones.y, 0.0, 2.0);\n"                  \
    "    b = exp2(-2.0 * b * b);\n"                                  \
    "    vec4 color = fill * b + border * (1.0 - b);\n"              \
    "    color.a *= exp2(-2.0 * a * a);\n"                           \
    "    return color;\n"                                            \
    "}\n"

const char* const kShapeFragmentShader =
    "#version 120\n"
    "uniform vec4 fillColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "uniform vec4 borderColor = vec4(1.0, 1.0, 1.0, 1.0);\n"
    "uniform vec2 zones;\n" NV_SHAPE_COLOR_FUNCTION
    "void main()\n"
    "{\n"
    "    gl_FragColor = shapeColor(gl_TexCoord[0].xyz, fillColor, borderColor, zones);\n"
    "}\n";

// texture2DLod in a fragment shader needs the texture-lod extension at 1.20.
const char* const kTextureViewFragmentShader =
    "#version 120\n"
    "#extension GL_ARB_shader_texture_lod : enable\n"
    "uniform float mipLevel = 0.0;\n"
    "uniform vec4 texelScale = vec4(1.0, 1.0, 1.0, 1.0);\n"
    "uniform vec4 texelOffset = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "uniform ivec4 texelSwizzling = ivec4(0, 1, 2, 3);\n"
    "uniform sampler2D samp;\n"
    "float channel(vec4 texel, int i)\n"
    "{\n"
    "    if (i == 0) return texel.r;\n"
    "    if (i == 1) return texel.g;\n"
    "    if (i == 2) return texel.b;\n"
    "    if (i == 3) return texel.a;\n"
    "    return 0.0;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec2 st = gl_TexCoord[0].st;\n"
    "    vec4 texel = mipLevel > 0.0 ? texture2DLod(samp, st, mipLevel) : texture2D(samp, st);\n"
    "    texel = texel * texelScale + texelOffset;\n"
    "    gl_FragColor = vec4(channel(texel, texelSwizzling.x), channel(texel, texelSwizzling.y),\n"
    "                        channel(texel, texelSwizzling.z), channel(texel, texelSwizzling.w));\n"
    "}\n";

// The frame batch: the shape program's work with colours and zones per
// vertex, zones.z telling the kind: 0 a strip with interpolated distance
// coordinates, 2 a rect whose coordinates are the positive parts of the
// interpolated distances to its inner box, 1 text drawn in the fill colour
// where the text atlas is set and nowhere else.
const char* const kBatchVertexShader =
    "#version 120\n"
    "attribute vec2 position;\n"
    "attribute vec4 coord;\n"
    "attribute vec4 fill;\n"
    "attribute vec4 border;\n"
    "attribute vec3 zones;\n"
    "varying vec4 shapeCoord;\n"
    "varying vec4 fillColor;\n"
    "varying vec4 borderColor;\n"
    "varying vec3 shapeZones;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 0.0, 1.0);\n"
    "    shapeCoord = coord;\n"
    "    fillColor = fill;\n"
    "    borderColor = border;\n"
    "    shapeZones = zones;\n"
    "}\n";

const char* const kBatchFragmentShader =
    "#version 120\n"
    "uniform sampler2D text;\n"
    "varying vec4 shapeCoord;\n"
    "varying vec4 fillColor;\n"
    "varying vec4 borderColor;\n"
    "varying vec3 shapeZones;\n" NV_SHAPE_COLOR_FUNCTION
    "void main()\n"
    "{\n"
    "    if (shapeZones.z > 0.5 && shapeZones.z < 1.5) {\n"
    "        if (texture2D(text, shapeCoord.xy).a < 0.5) discard;\n"
    "        gl_FragColor = fillColor;\n"
    "        return;\n"
    "    }\n"
    "    vec3 c = shapeZones.z > 1.5 ? vec3(max(max(shapeCoord.xy, shapeCoord.zw), 0.0), 0.0) : shapeCoord.xyz;\n"
    "    gl_FragColor = shapeColor(c, fillColor, borderColor, shapeZones.xy);\n"
    "}\n";

#undef NV_SHAPE_COLOR_FUNCTION

unsigned compileGLSLShader(unsigned type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    char log[256] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    fprintf(stderr, "Compile failed:\n%s\n", log);
    glDeleteShader(shader);
    return 0;
}

namespace {

unsigned compileOrReport(unsigned type, const char* source)
{
    const unsigned shader = compileGLSLShader(type, source);
    if (!shader)
        fputs(type == GL_VERTEX_SHADER ? "Vertex shader compile failed\n" : "Fragment shader compile failed\n", stderr);
    return shader;
}

// Links the two shaders with the named attributes at indices 0, 1, ...;
// prints the link log; 0 when the link failed.
unsigned linkProgram(unsigned vertex, unsigned fragment, const char* const* attributes = nullptr, int count = 0)
{
    const GLuint program = glCreateProgram();
    if (program == 0) return 0;
    for (int i = 0; i < count; ++i) glBindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
    if (vertex) glAttachShader(program, vertex);
    if (fragment) glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 1) {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, 0);
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        if (log[0]) fputs(log.data(), stdout);
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The shader objects go once linked (or failed): programs keep what they need.
void dropShader(unsigned shader)
{
    if (shader) glDeleteShader(shader);
}

// The program of vertex and the fragment shader compiled from source; the
// fragment shader goes once linked.
unsigned linkWithFragment(unsigned vertex, const char* source, const char* const* attributes = nullptr,
                          int count = 0)
{
    const unsigned fragment = compileOrReport(GL_FRAGMENT_SHADER, source);
    const unsigned program = linkProgram(vertex, fragment, attributes, count);
    dropShader(fragment);
    return program;
}

}  // namespace

void createWidgetPrograms(GLUIPainter& p)
{
    if (p.widgetProgram != 0) return;
    const unsigned vertex = compileOrReport(GL_VERTEX_SHADER, kWidgetVertexShader);
    p.widgetProgram = linkWithFragment(vertex, kShapeFragmentShader);
    if (p.widgetProgram) {
        p.fillColorLocation = glGetUniformLocation(p.widgetProgram, "fillColor");
        p.borderColorLocation = glGetUniformLocation(p.widgetProgram, "borderColor");
        p.zonesLocation = glGetUniformLocation(p.widgetProgram, "zones");
    }
    if (p.textureViewProgram == 0) {
        p.textureViewProgram = linkWithFragment(vertex, kTextureViewFragmentShader);
        if (p.textureViewProgram) {
            p.mipLevelLocation = glGetUniformLocation(p.textureViewProgram, "mipLevel");
            p.texelScaleLocation = glGetUniformLocation(p.textureViewProgram, "texelScale");
            p.texelOffsetLocation = glGetUniformLocation(p.textureViewProgram, "texelOffset");
            p.texelSwizzlingLocation = glGetUniformLocation(p.textureViewProgram, "texelSwizzling");
        }
    }
    dropShader(vertex);
}

void createBatchProgram(GLUIBatch& batch)
{
    if (batch.program != 0) return;
    const unsigned vertex = compileOrReport(GL_VERTEX_SHADER, kBatchVertexShader);
    batch.program = linkWithFragment(vertex, kBatchFragmentShader, kBatchAttributeNames, kBatchAttributeCount);
    dropShader(vertex);
}

}  // namespace nv
