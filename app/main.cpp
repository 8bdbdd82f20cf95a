#include "cmd_params.h"
#include "handle_table.h"
#include "options.h"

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
    return 0;
}
