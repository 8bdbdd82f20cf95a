// Large mesh files opened by the real program, each beside a small file of its
// kind: the meshes are drawn, listed in file order, and the whole program stays
// within its memory bound.
#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "file_bytes.h"
#include "large_mesh_files.h"
#include "mesh_file_run.h"
#include "sanitized_build.h"

namespace {

// The program's peak on a mesh file. a6ca854 took 724 MB on the 100,000
// DirectX meshes and 585 MB on the 3DS objects (the driver's queued scenes,
// a buffer object per mesh, lib3ds's copy of every face); what is left of the
// first is mostly the records' value trees (about 2 kB a mesh).
constexpr long kMeshFilePeakKb = 400L * 1024;
constexpr long kManyMeshesPeakKb = 480L * 1024;

struct MeshFileCase {
    const char* name;
    std::function<void(const std::string&)> write;
    std::vector<std::string> names;  // listed in this order
    long peakKb = kMeshFilePeakKb;
};

class MeshFileStart : public ProgramRun, public ::testing::WithParamInterface<int> {};

const std::vector<MeshFileCase>& meshFileCases()
{
    using namespace largefx;
    static const std::vector<MeshFileCase> cases = {
        {"one DirectX mesh", [](const std::string& f) { writeOneTriangleMeshesX(f, 1); }, {"Patient-1"}},
        {"100,000 one-triangle DirectX meshes", [](const std::string& f) { writeOneTriangleMeshesX(f, kManyMeshes); },
         {"Patient-1", "Patient-2", "Patient-99999", "Patient-100000"},
         kManyMeshesPeakKb},
        {"three 3DS objects", [](const std::string& f) { writeFile(f, gridObjects3ds(3, 450)); },
         {objectName(0), objectName(1), objectName(2)}},
        {"20 3DS objects of 65,535 faces",
         [](const std::string& f) { writeFile(f, gridObjects3ds(kManyObjects, kObjectFaces)); },
         {objectName(0), objectName(1), objectName(19)}},
    };
    return cases;
}

TEST_P(MeshFileStart, MeshesAreDrawnInFileOrderWithinTheBound)
{
    const MeshFileCase& c = meshFileCases()[size_t(GetParam())];
    const std::string file = work / "input";
    c.write(file);
    const MeshFileRun run = runOnMeshFile(server.display(), session, file, work.path(), kStartSeconds);
    EXPECT_TRUE(run.drawn);
    EXPECT_EQ(run.status, std::optional<int>(0));
    if (!kSanitizedBuild) {
        EXPECT_LT(run.peakKb, c.peakKb);
    }
    size_t at = 0;
    for (const std::string& name : c.names) {
        const size_t found = run.out.find("name <tString> = " + name + "\n", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MeshFileStart, ::testing::Range(0, int(meshFileCases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return testNameOf(meshFileCases()[size_t(info.param)].name);
                         });

}  // namespace
