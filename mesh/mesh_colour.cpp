/*
 * Gives a record its drawing colour. A stored "color" array is read; otherwise a random colour is
 * made and stored under "color", so later frames reuse it.
 */
#include "mesh_colour.h"

#include <cstdlib>

#include "colour_values.h"

MeshColour meshColour(const varRef& record, const varRef* stored)
{
    int rgb[3];
    if (stored) {
        const int* values = colourValues(*stored);
        for (int k = 0; k < 3; ++k) rgb[k] = values[k];
    } else {
        // Red and green are random in 0–255 and blue is below 64. Records with sizeX over 150 and
        // sizeY over 130 instead get full blue with red and green below 128, which requires the
        // box keys.
        rgb[0] = std::rand() & 255;
        rgb[1] = std::rand() & 255;
        rgb[2] = std::rand() % 64;
        if (record["sizeX"].rFloat() > 150.0f && record["sizeY"].rFloat() > 130.0f) {
            rgb[0] = std::rand() % 128;
            rgb[1] = std::rand() % 128;
            rgb[2] = 255;
        }
        record.add("color", cArray(tInt, 3, 1, 1));
        int* values = record["color"].rCa().ptr<int>();
        for (int k = 0; k < 3; ++k) values[k] = rgb[k];
    }
    return MeshColour{static_cast<unsigned char>(rgb[0] & 255), static_cast<unsigned char>(rgb[1] & 255),
                      static_cast<unsigned char>(rgb[2] & 255)};
}
