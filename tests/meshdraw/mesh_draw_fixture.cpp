/*
 * Counts the buffer names the driver hands out and deletes by installing, during static
 * initialization, a resolver that returns counting wrappers for glGenBuffersARB and
 * glDeleteBuffersARB and passes every other name straight to the GLX lookup. Each wrapper adds n
 * to its counter and then calls the real entry point saved at lookup time, so each name must be
 * looked up before its wrapper is called. Grid-building and colour-reading helpers serve the
 * drawing tests.
 */
#include "mesh_draw_fixture.h"

#include <GL/glx.h>

#include <string>

int generatedBuffers = 0;
int deletedBuffers = 0;

namespace {

using GenBuffersFn = void (*)(GLsizei, GLuint*);
using DeleteBuffersFn = void (*)(GLsizei, const GLuint*);
GenBuffersFn realGenBuffers = nullptr;
DeleteBuffersFn realDeleteBuffers = nullptr;

void countingGenBuffers(GLsizei n, GLuint* names)
{
    generatedBuffers += n;
    realGenBuffers(n, names);
}

void countingDeleteBuffers(GLsizei n, const GLuint* names)
{
    deletedBuffers += n;
    realDeleteBuffers(n, names);
}

void* glxLookUp(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

void* countingResolver(const char* name)
{
    void* real = glxLookUp(name);
    if (std::string(name) == "glGenBuffersARB") {
        realGenBuffers = reinterpret_cast<GenBuffersFn>(real);
        return reinterpret_cast<void*>(&countingGenBuffers);
    }
    if (std::string(name) == "glDeleteBuffersARB") {
        realDeleteBuffers = reinterpret_cast<DeleteBuffersFn>(real);
        return reinterpret_cast<void*>(&countingDeleteBuffers);
    }
    return real;
}

const GpuProcResolver glxResolver = setGpuProcResolver(countingResolver);

}  // namespace

bool isBuffer(int name)
{
    using IsBufferFn = GLboolean (*)(GLuint);
    // Looked up once, on the first call, straight through GLX, so this lookup bypasses the
    // counting resolver.
    static const auto fn = reinterpret_cast<IsBufferFn>(glxLookUp("glIsBufferARB"));
    return fn(GLuint(name)) == GL_TRUE;
}

void addGrid(std::vector<float>& positions, std::vector<int>& triangles, float x0, float y0, int cells, float step)
{
    const int first = int(positions.size() / 3);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) positions.insert(positions.end(), {x0 + i * step, y0 + j * step, 0.0f});
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Example: with cells 2 and first 0, cell (0, 0) gives a 0, b 1, c 3, d 4, so the
            // triangles are (0, 1, 4) and (0, 4, 3).
            const int a = first + j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
}

Rgb rgbOf(const varRef& record)
{
    const int* c = record["color"].rCa().ptr<int>();
    // Example: stored 300, 511 and -1 read as 44, 255 and 255.
    return {c[0] & 255, c[1] & 255, c[2] & 255};
}
