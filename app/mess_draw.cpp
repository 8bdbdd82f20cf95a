/*
 * Draws the progress box with immediate-mode GL in an identity projection: a black square, the
 * message centred in white, and a red bar that grows with progress, then swaps buffers.
 */
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "mess_box.h"

namespace {
void* const kFont = GLUT_BITMAP_TIMES_ROMAN_24;
}

void MessInit()
{
    MessOpen(MessDraw);
}

// Four vertices as a strip make one axis-aligned rectangle from two triangles.
void drawStripRect(float x0, float x1, float y0, float y1)
{
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glEnd();
}

void MessDraw(MessBox& box)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const auto* text = reinterpret_cast<const unsigned char*>(box.text.c_str());
    const int textWidth = glutBitmapLength(kFont, text);

    // Lighting, culling, textures and depth test go off so the flat colours show as set over the
    // scene.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glDisable(GL_DEPTH_TEST);

    glColor3ub(0, 0, 0);
    drawStripRect(-0.2f, 0.2f, -0.2f, 0.2f);

    // Before the first reshape the width is unknown: no place to centre the text.
    if (box.width > 0) {
        glColor3ub(255, 255, 255);
        // Clip space spans 2 units across the window, so x = -textWidth/width centres the text:
        // 200 pixels on an 800-pixel window start at -0.25 and end at 0.25.
        glRasterPos2f(-(static_cast<float>(textWidth) / static_cast<float>(box.width)), 0.1f);
        glColor3ub(255, 255, 255);
        for (const unsigned char* c = text; *c; ++c) glutBitmapCharacter(kFont, *c);
    }

    glColor3ub(255, 0, 0);
    // The bar runs from -0.2 to progress*0.4-0.2: progress 0.5 reaches 0.0, progress 1 reaches the
    // square's right edge.
    drawStripRect(-0.2f, box.progress * 0.4f - 0.2f, -0.15f, -0.12f);

    glutSwapBuffers();
}
