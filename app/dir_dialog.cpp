// The open-directory dialog's life, drawing frame and event handling.
#include "dir_dialog.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <iostream>

#include "glut_key_codes.h"
#include "ui_event.h"
#include "window_calls.h"

DirDialog* dirDialog = nullptr;

// The listing is read for the process's current directory "." on construction. path starts as that
// directory, cut by snprintf to the 512-byte buffer with a terminating zero. The directory and its
// sub-directory names are also printed to standard output.
DirDialog::DirDialog(bool dirsOnly) : dirsOnly(dirsOnly), listing(std::make_unique<DirListing>())
{
    listing->refresh(".");
    std::cout << "\nCurrent=" << listing->cwd;
    std::snprintf(path, sizeof path, "%s", listing->cwd);
    for (const std::string& name : listing->dirs) std::cout << "\n" << name;
}

DirDialog::~DirDialog() = default;

void DirDialog::display()
{
    // The projection is reset to identity before every widget pass.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Colour writes are enabled again before clearing, so a mask left by other drawing cannot stop
    // the grey clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.3f, 0.3f, 0.3f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glutSwapBuffers();
}

void DirDialog::reshape(int w, int h)
{
    width = w;
    height = h;
    glViewport(0, 0, w, h);
    glOrtho(-1, 1, -1, 1, -1, 1);
    ui.reshape(w, h);
}

void DirDialog::onEvent(varRef& event)
{
    // Display draws and swaps, then returns. Motion runs a widget pass only, with no swap and no
    // redisplay request. Key, reshape and button events fall through to requestRedisplay. Unknown
    // event types are ignored.
    switch (event["eventType"].rInt()) {
    case EVENT_DISPLAY:
        display();
        return;
    case EVENT_KEYBOARD:
        // Only the low 8 bits of the key reach the widgets, e.g. 0x141 becomes 0x41.
        ui.keyboard(static_cast<unsigned char>(event["key"].rInt() & 0xFF), event["x"].rInt(), event["y"].rInt());
        break;
    case EVENT_SKEYBOARD:
        // A special key outside specialKeyMap's ranges reaches the widgets as code 0.
        ui.keyboard(specialKeyMap(event["key"].rInt()), event["x"].rInt(), event["y"].rInt());
        break;
    case EVENT_RESHAPE:
        reshape(event["w"].rInt(), event["h"].rInt());
        break;
    case EVENT_MOUSE_BUTTON:
        ui.mouse(event["button"].rInt(), event["state"].rInt(), event["mod"].rInt(), event["x"].rInt(), event["y"].rInt());
        break;
    case EVENT_MOUSE_MOTION:
        ui.mouseMotion(event["x"].rInt(), event["y"].rInt());
        draw();
        return;
    default:
        return;
    }
    requestRedisplay();
}
