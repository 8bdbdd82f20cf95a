/*
 * Maps freeglut special keys onto widget key codes by offset within each range, e.g. GLUT_KEY_F3
 * gives nv::KeyF1 + 2; 0 marks a key without a code.
 */
#include "glut_key_codes.h"

#include <GL/freeglut.h>

#include "ui_types.h"

unsigned char specialKeyMap(int key)
{
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F12) return static_cast<unsigned char>(nv::KeyF1 + (key - GLUT_KEY_F1));
    if (key >= GLUT_KEY_LEFT && key <= GLUT_KEY_INSERT)
        return static_cast<unsigned char>(nv::KeyLeft + (key - GLUT_KEY_LEFT));
    return 0;
}

bool isDroppedSpecialKey(int key) { return specialKeyMap(key) == 0; }
