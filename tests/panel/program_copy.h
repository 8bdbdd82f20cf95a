// The program's viewer and dialog held in the test's own window, in the state
// the real program is in, so that the panel and dialog passes run here tell
// where the real window shows a widget (see panel_mirror.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "dir_dialog.h"
#include "e2e_fixture.h"
#include "gpu_test_window.h"
#include "panel_mirror.h"
#include "viewer.h"
#include "viewer_commands.h"

// The viewer as the program holds it in a window of w x h: the stores, the
// options' values and the view state that the panel shows.
struct ViewerCopy {
    explicit ViewerCopy(int w = kWindowW, int h = kWindowH)
    {
        testGpuContext();
        v.meshSt = std::make_unique<MeshStorage>();
        v.meshSt->minMeshSize = 0;
        v.width = w;
        v.height = h;
        v.ui.reshape(w, h);
    }
    // A dialog load of dir: a new store with the start level, series `entry`.
    void load(const std::string& dir, int entry)
    {
        if (!v.imageSt) v.imageSt = std::make_unique<ImageStorage>();
        ImageStorage& image = *v.imageSt;
        image.reject = true;
        image.entry = entry;
        image.dicomRead(dir.c_str(), nullptr, false);
        for (int i = 0; i < 3; ++i) v.center[i] = image.volumeCenter[i];
        v.markers[0] = {image.volumeCenter[0], image.volumeCenter[1], image.volumeCenter[2]};
        v.meshSt->minMeshSize = 150;
    }

    Viewer v;
    PassMirror panel{v.ui, [this] { drawControlPanel(v); }};
};

// The dialog opened in dir, in a window of w x h.
struct DialogCopy {
    explicit DialogCopy(const std::string& dir, int w = kWindowW, int h = kWindowH)
        : dialog(openIn(dir, w, h)), pass(dialog->ui, [this] { dialog->draw(); })
    {
    }

    static std::unique_ptr<DirDialog> openIn(const std::string& dir, int w, int h)
    {
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        auto made = std::make_unique<DirDialog>(true);
        std::filesystem::current_path(here);
        made->width = w;
        made->height = h;
        made->ui.reshape(w, h);
        return made;
    }

    std::unique_ptr<DirDialog> dialog;
    PassMirror pass;
};
