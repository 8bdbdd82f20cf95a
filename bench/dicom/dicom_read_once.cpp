// One read of a DICOM directory as "-in DIR" makes it (the first series, strict
// checks, or the series given), into a sink that drops the slices: the
// program to count the instructions, opens and reads of a read with.
//   dicom_read_once DIR [ENTRY]
#include <cstdlib>
#include <iostream>

#include "dicom_reader.h"
#include "quiet_output.h"
#include "read_request.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: dicom_read_once DIR [ENTRY]\n";
        return 2;
    }
    varRef asked = request(argv[1], 1, argc == 3 ? std::atoi(argv[2]) : 1);
    DropSink sink;
    {
        const QuietOutput quiet;
        DicomReader1 reader;
        reader.setNext(&sink);
        reader.process(asked);
    }
    std::cout << sink.slices << " slices\n";
    return 0;
}
