/*
 * GLSL sources for the volume and slice programs. The volume vertex shaders map each vertex
 * through Matt and then O2Text into slab texture coordinates. The volume fragment shaders sample
 * the slab and turn a value v into the grey (v - level) * scale + 0.5. The slice shaders instead
 * find the sample under each fragment from its window position in the square view.
 */
#include "volume_shaders.h"

// This is the shared head of the volume fragment shaders. PixelCoordMax is declared for all of
// them but written only by the disk vertex shader.
#define VOLUME_FRAGMENT_HEAD          \
    "uniform sampler3D image3d;\n"    \
    "uniform float scale;\n"          \
    "uniform float level;\n"          \
    "uniform float alpha;\n"          \
    "varying vec3 PixelCoord;\n"      \
    "varying vec3 PixelCoordMax;\n"   \
    "float tex(vec3 p) { return texture3D(image3d, p).r; }\n" \
    "float grey(float v) { return (v - level) * scale + 0.5; }\n"

// Each point of the flat slab gets a single texture position in PixelCoord.
const char* const kSlabVertexShader =
    "uniform mat4 O2Text;\n"
    "uniform mat4 Matt;\n"
    "varying vec3 PixelCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "    PixelCoord = (O2Text * (Matt * gl_Vertex)).xyz;\n"
    "}\n";

// Each disk point gets the sphere's height h above it. A point at distance 3 with fMipRadius 5
// gives h = 4, so its ray runs from depth +4 to -4 across the cursor plane.
const char* const kDiskVertexShader =
    "uniform float fMipRadius;\n"
    "uniform mat4 Matt;\n"
    "uniform mat4 O2Text;\n"
    "varying vec3 PixelCoord;\n"
    "varying vec3 PixelCoordMax;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "    vec4 v = gl_Vertex;\n"
    "    float h = sqrt(max(fMipRadius * fMipRadius - (v.x * v.x + v.y * v.y), 0.0));\n"
    "    PixelCoord = (O2Text * (Matt * vec4(v.x, v.y, h, v.w))).xyz;\n"
    "    PixelCoordMax = (O2Text * (Matt * vec4(v.x, v.y, -h, v.w))).xyz;\n"
    "}\n";

const char* const kSlabFragmentShader = VOLUME_FRAGMENT_HEAD
    "void main()\n"
    "{\n"
    "    float g = grey(tex(PixelCoord));\n"
    "    gl_FragColor = vec4(g, g, g, alpha);\n"
    "}\n";

// Takes the maximum of 255 samples along the ray in steps of 1/255 of its length, so the last
// sample falls one step short of PixelCoordMax.
const char* const kMaxFragmentShader = VOLUME_FRAGMENT_HEAD
    "void main()\n"
    "{\n"
    "    vec3 d = (PixelCoordMax - PixelCoord) / 255.0;\n"
    "    vec3 p = PixelCoord;\n"
    "    float v = tex(p);\n"
    "    for (int i = 1; i < 255; ++i) {\n"
    "        p += d;\n"
    "        v = max(v, tex(p));\n"
    "    }\n"
    "    float g = grey(v);\n"
    "    gl_FragColor = vec4(g, g, g, alpha);\n"
    "}\n";

// Uses the same ray as the maximum shader but takes the minimum, computing each position from the
// start rather than by summing steps.
const char* const kMinFragmentShader = VOLUME_FRAGMENT_HEAD
    "void main()\n"
    "{\n"
    "    vec3 d = (PixelCoordMax - PixelCoord) / 255.0;\n"
    "    float v = tex(PixelCoord);\n"
    "    for (int i = 1; i < 255; ++i) v = min(v, tex(PixelCoord + d * float(i)));\n"
    "    float g = grey(v);\n"
    "    gl_FragColor = vec4(g, g, g, alpha);\n"
    "}\n";

// Counts strict crossings of level in either direction, so a sample equal to level neither starts
// nor ends one. Each crossing adds 0.1 grey. A ray with no crossing gets alpha 1 plus a negligible
// scale term instead of alpha.
const char* const kCrossingFragmentShader = VOLUME_FRAGMENT_HEAD
    "void main()\n"
    "{\n"
    "    vec3 d = (PixelCoordMax - PixelCoord) / 255.0;\n"
    "    float prev = tex(PixelCoord);\n"
    "    float count = 0.0;\n"
    "    for (int i = 1; i < 255; ++i) {\n"
    "        float v = tex(PixelCoord + float(i) * d);\n"
    "        if (v > level && prev < level) count += 1.0;\n"
    "        if (v < level && prev > level) count += 1.0;\n"
    "        prev = v;\n"
    "    }\n"
    "    float a = count == 0.0 ? 1.0 + scale * 0.000001 : alpha;\n"
    "    gl_FragColor = vec4(0.1 * count, 0.1 * count, 0.1 * count, a);\n"
    "}\n";

// Vertices pass straight through to clip space, ignoring the GL matrices.
const char* const kSliceVertexShader =
    "void main()\n"
    "{\n"
    "    gl_Position = gl_Vertex;\n"
    "}\n";

// imagePoint maps window pixels to rectangle-texture coordinates: offset is the view's left edge,
// imageS is samples per view pixel, and y is flipped against imageH. With a 512-pixel view of 256
// rows, imageS is 0.5, so window y 100 reads row 206.
#define SLICE_FRAGMENT_HEAD                                         \
    "#extension GL_ARB_texture_rectangle : enable\n"                \
    "uniform sampler2DRect Image;\n"                                \
    "uniform float scale;\n"                                        \
    "uniform float level;\n"                                        \
    "uniform float imageH;\n"                                       \
    "uniform float imageS;\n"                                       \
    "uniform float offset;\n"                                       \
    "float tex(vec2 q) { return texture2DRect(Image, q).r; }\n"     \
    "float grey(float v) { return (v - level) * scale + 0.5; }\n"   \
    "vec2 imagePoint()\n"                                           \
    "{\n"                                                           \
    "    return vec2((gl_FragCoord.x - offset) * imageS, imageH - gl_FragCoord.y * imageS);\n" \
    "}\n"

// Shows the grey of the sample under the fragment, opaque.
const char* const kSlicePlainFragmentShader = SLICE_FRAGMENT_HEAD
    "void main()\n"
    "{\n"
    "    float g = grey(tex(imagePoint()));\n"
    "    gl_FragColor = vec4(g, g, g, 1.0);\n"
    "}\n";

// Weights each neighbour in the (2r+1)^2 window by exp(-(|c0 - c| * Noise + distance squared /
// area)), and count is the share of weights above KNN_WEIGHT_THRESHOLD. When that share reaches
// KNN_LERP_THRESHOLD, the result keeps lerpC of the centre sample, otherwise 1 - lerpC. bImage 1
// shows this value, and 0 shows the residual c0 - n around level.
const char* const kSliceKnnFragmentShader = SLICE_FRAGMENT_HEAD
    "uniform int knn_window_radius;\n"
    "uniform float INV_KNN_WINDOW_AREA;\n"
    "uniform float KNN_WEIGHT_THRESHOLD;\n"
    "uniform float KNN_LERP_THRESHOLD;\n"
    "uniform float Noise;\n"
    "uniform float lerpC;\n"
    "uniform float bImage;\n"
    "void main()\n"
    "{\n"
    "    vec2 q = imagePoint();\n"
    "    float c0 = tex(q);\n"
    "    float sum = 0.0;\n"
    "    float weights = 0.0;\n"
    "    float count = 0.0;\n"
    "    int r = knn_window_radius;\n"
    "    for (int i = -r; i <= r; ++i) {\n"
    "        for (int j = -r; j <= r; ++j) {\n"
    "            float c = tex(q + vec2(float(i), float(j)));\n"
    "            float w = exp(-(abs(c0 - c) * Noise + float(i * i + j * j) * INV_KNN_WINDOW_AREA));\n"
    "            sum += c * w;\n"
    "            weights += w;\n"
    "            if (w > KNN_WEIGHT_THRESHOLD) count += INV_KNN_WINDOW_AREA;\n"
    "        }\n"
    "    }\n"
    "    float f = sum / weights;\n"
    "    float flag = step(KNN_LERP_THRESHOLD, count);\n"
    "    float t = lerpC * flag + (1.0 - lerpC) * (1.0 - flag);\n"
    "    float n = f * (1.0 - t) + c0 * t;\n"
    "    float v = bImage * n + (1.0 - bImage) * (c0 - n + level);\n"
    "    float g = grey(v);\n"
    "    gl_FragColor = vec4(g, g, g, 1.0);\n"
    "}\n";
