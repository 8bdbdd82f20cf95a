// Writes a small CT phantom series (a sphere in air) into the directory given.
#include <cstdio>
#include <exception>

#include "dicom_fixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_phantom DIR\n");
        return 2;
    }
    dicomfx::Phantom p;
    p.rows = 128;
    p.cols = 128;
    p.slices = 64;
    p.spacing = 1.0;
    p.origin[0] = -64.0;
    p.origin[1] = -64.0;
    p.origin[2] = 0.0;
    p.step[2] = -2.0;
    p.shuffledNames = false;
    p.namePrefix = "phantom";
    try {
        dicomfx::writePhantomSeries(argv[1], p);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_phantom: %s\n", e.what());
        return 1;
    }
    std::printf("%s: %d slices of %d x %d\n", argv[1], p.slices, p.cols, p.rows);
    return 0;
}
