// Writes a CT head phantom into the directory given: two series of the same
// head, a fine one (256 x 256 x 160) and a coarse one (128 x 128 x 80).
#include <cstdio>
#include <exception>

#include "dicom_fixtures.h"

namespace {

dicomfx::Phantom headSeries(int number, int size, int slices, double spacing, double thickness)
{
    dicomfx::Phantom p;
    p.shape = dicomfx::Shape::Head;
    p.seriesNumber = number;
    p.rows = size;
    p.cols = size;
    p.slices = slices;
    p.spacing = spacing;
    p.origin[0] = -size * spacing / 2;
    p.origin[1] = -size * spacing / 2;
    p.origin[2] = slices * thickness / 2;
    p.step[2] = -thickness;
    p.shuffledNames = false;
    p.namePrefix = "head" + std::to_string(number) + "_";
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_phantom DIR\n");
        return 2;
    }
    const dicomfx::Phantom series[2] = {headSeries(1, 256, 160, 0.9, 1.25), headSeries(2, 128, 80, 1.8, 2.5)};
    try {
        for (const dicomfx::Phantom& p : series) dicomfx::writePhantomSeries(argv[1], p);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_phantom: %s\n", e.what());
        return 1;
    }
    for (const dicomfx::Phantom& p : series)
        std::printf("%s: series %d, %d slices of %d x %d\n", argv[1], p.seriesNumber, p.slices, p.cols, p.rows);
    return 0;
}
