// Preloaded into the test processes of the sanitizer build: a library that is
// unloaded stays mapped, so the leak report at exit still names the frames of
// the GL driver's own allocations and the suppressions can match them by
// library name.
extern "C" int dlclose(void*)
{
    return 0;
}
