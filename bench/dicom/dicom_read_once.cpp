// One read of a DICOM directory as "-in DIR" makes it (the first series, strict
// checks, or the series given), into a sink that drops the slices: the
// program to count the instructions, opens and reads of a read with.
//   dicom_read_once DIR [ENTRY]
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "dicom_reader.h"

namespace {
struct DropSink : cChain {
    int slices = 0;
    void process(varRef& e) override { slices += e["eventType"].rInt() == STEP_DATA; }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: dicom_read_once DIR [ENTRY]\n";
        return 2;
    }
    std::ofstream null("/dev/null");
    std::streambuf* out = std::cout.rdbuf(null.rdbuf());
    varRef request;
    request.create(tNameSpace);
    request.add("eventType", int(STEP_HEAD));
    request.add("filename", std::string(argv[1]));
    request.add("reject", 1);
    request.add("entry", argc == 3 ? std::atoi(argv[2]) : 1);
    DropSink sink;
    {
        DicomReader1 reader;
        reader.setNext(&sink);
        reader.process(request);
    }
    std::cout.rdbuf(out);
    std::cout << sink.slices << " slices\n";
    return 0;
}
