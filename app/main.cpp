/*
 * Parses the command-line options and, when they fail, reports them on standard error and exits;
 * otherwise installs the handle table, builds the global viewer and runs it, catching thrown C
 * strings.
 */
#include "cmd_params.h"
#include "handle_table.h"
#include "init_and_run.h"
#include "options.h"
#include "viewer.h"

#include <iostream>

int main(int argc, char** argv)
{
    CmdParams params(argc, argv);
    readOptions(params);
    if (!params.ok()) {
        params.report(std::cerr);
        return 0;
    }
    set_handles(new HandleTable);
    try {
        viewer = new Viewer;
        initAndRun(*viewer);
    } catch (const char* text) {
        std::cout << "\n catch \n" << text;
    }
    delete viewer;
    viewer = nullptr;
    return 0;
}
