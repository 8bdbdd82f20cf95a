// Each entry point keeps its driver pointer, fetched by name on first use.
#include <cstdio>

#include <GL/glx.h>

#include "gpu_util_gl.h"
#include "value_tree.h"

namespace {

// Default resolver: asks GLX for the driver's function by name.
void* glxResolve(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Replaced through setGpuProcResolver; every lookup not yet cached goes through it.
GpuProcResolver resolver = glxResolve;

// The driver's function, or null; our own symbol coming back counts as missing.
void* lookUp(const char* name, void* self)
{
    // The entry points below are extern "C" functions with the GL names, so a resolver may hand
    // back this file's own function; calling it would call back into itself without end.
    void* found = resolver(name);
    return found == self ? nullptr : found;
}

[[noreturn]] void missing(const char* name)
{
    fprintf(stderr, "OpenGL function %s not found\n", name);
    throwError("OpenGL function %s not found", name);
}

// A successful lookup is cached in the slot; a failed one leaves it null, so the next call looks
// again before missing throws.
template <class Fn> Fn resolved(void*& slot, const char* name, void* self)
{
    if (!slot) slot = lookUp(name, self);
    if (!slot) missing(name);
    return reinterpret_cast<Fn>(slot);
}

// The slot is fixed once by its static initializer, so a miss is never retried and every later
// call throws.
template <class Fn> Fn resolvedOnce(void* const& slot, const char* name)
{
    if (!slot) missing(name);
    return reinterpret_cast<Fn>(slot);
}

}  // namespace

// Returns the old resolver so a caller can put it back; null restores the GLX one. Slots already
// filled keep their pointers.
GpuProcResolver setGpuProcResolver(GpuProcResolver next)
{
    const GpuProcResolver previous = resolver;
    resolver = next ? next : glxResolve;
    return previous;
}

// Per function: a null slot and an extern "C" wrapper with the GL name that forwards its arguments
// to the resolved pointer.
#define GPU_ENTRY(Ret, name, Params, Args)                                                   \
    namespace {                                                                              \
    void* slot_##name = nullptr;                                                             \
    }                                                                                        \
    extern "C" Ret name Params                                                               \
    {                                                                                        \
        using Fn = Ret(*) Params;                                                            \
        return resolved<Fn>(slot_##name, #name, reinterpret_cast<void*>(&name)) Args;        \
    }
// The static const slot is looked up on the first call only.
#define GPU_ENTRY_ONCE(Ret, name, Params, Args)                                              \
    extern "C" Ret name Params                                                               \
    {                                                                                        \
        using Fn = Ret(*) Params;                                                            \
        static void* const slot = lookUp(#name, reinterpret_cast<void*>(&name));             \
        return resolvedOnce<Fn>(slot, #name) Args;                                           \
    }
#include "gpu_util_entry_list.h"
#undef GPU_ENTRY_ONCE
#undef GPU_ENTRY
