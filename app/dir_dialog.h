// The open-directory dialog: replaces the window while open, lists the
// sub-directories (and optionally files) of the working directory, the roots,
// a "Reject" check, an editable path and "OK"/"Cancel".
#pragma once

#include <memory>

#include "dir_listing.h"
#include "glut_ui_context.h"
#include "value_tree.h"

struct DirDialog {
    explicit DirDialog(bool dirsOnly);
    ~DirDialog();
    DirDialog(const DirDialog&) = delete;
    DirDialog& operator=(const DirDialog&) = delete;

    // Clears the window, draws one widget pass and swaps.
    void display();
    // One widget pass into the current buffer.
    void draw();
    // Handles one window event record.
    void onEvent(varRef& event);
    // Takes the window size: viewport, projection and widget area.
    void reshape(int w, int h);

    bool done = false;
    bool accepted = false;
    int width = 0;
    int height = 0;
    char path[512] = {};
    int editState = 0;
    bool dirsOnly = true;
    std::unique_ptr<DirListing> listing;
    nv::GlutUIContext ui;
};

// The open dialog; null while there is none.
extern DirDialog* dirDialog;
