/*
 * Builds once at start-up a table from freeglut special key codes 1 to 108 to widget key codes,
 * and maps toolkit modifier bits to widget modifier flags.
 */
#include "special_keys.h"

#include "ui_types.h"

namespace {

struct KeyTable {
    unsigned char codes[108] = {};

    KeyTable()
    {
        // freeglut codes 1 to 12 are F1 to F12, stored at indices 0 to 11.
        for (int f = 0; f < 12; ++f) codes[f] = static_cast<unsigned char>(nv::KeyF1 + f);
        // Codes 100 to 108 go to indices 99 to 107, consecutive from KeyLeft; every other entry
        // stays 0.
        for (int k = 100; k <= 108; ++k) codes[k - 1] = static_cast<unsigned char>(nv::KeyLeft + (k - 100));
    }
};

const KeyTable kTable;

}  // namespace

unsigned char specialKeyMap(int key)
{
    if (key < 1 || key > 108) return 0;
    return kTable.codes[key - 1];
}

bool isDroppedSpecialKey(int key) { return specialKeyMap(key) == 0; }

int widgetModifiers(int mod)
{
    // For example mod 3 (shift and ctrl) gives ModShift | ModCtrl.
    return ((mod & 1) ? nv::ModShift : 0) | ((mod & 2) ? nv::ModCtrl : 0) | ((mod & 4) ? nv::ModAlt : 0);
}
