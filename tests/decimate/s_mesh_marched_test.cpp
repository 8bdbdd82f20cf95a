/*
 * Runs each reduction pass on a ball marched from a sampled volume. It checks that the result is a
 * valid mesh that lost more than a twentieth of its vertices, that the survivors keep their old
 * positions and order, and that the trace prints the counts. A second test runs two passes on one
 * sMesh and compares them with one pass over a fresh build of the first pass's stored result.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decimate_fixtures.h"
#include "march_fixtures.h"
#include "step_factories.h"

namespace {

// The mesh record of a marched ball of radius 7.
varRef marchedBall()
{
    const TestVolume v = makeVolume(20, 20, 20, [](int x, int y, int z) {
        // Positive within radius 7 of an off-grid centre, negative outside; at (9,9,9) it is 20 *
        // (49 - 0.36 - 0.09 - 0.64) = 958.2.
        return 20.0 * (49.0 - ((x - 9.6) * (x - 9.6) + (y - 9.3) * (y - 9.3) + (z - 9.8) * (z - 9.8)));
    });
    std::unique_ptr<cChain> step(create_cxcreate());
    varRef tree = marchQuietly(*step, v, 0);
    return tree["meshes"][0];
}

varRef copyOf(const varRef& record)
{
    varRef copy;
    // A record of its own, since building an sMesh empties the value it was given and the ball is
    // read again.
    copy.create(tNameSpace);
    copy.copyFrom(record);
    return copy;
}

struct Pass {
    const char* name;
    float threshold;
    bool byWeight;
    std::function<int(sMesh&)> reduce() const
    {
        // Qualified because the member byWeight hides the free function.
        return byWeight ? ::byWeight(threshold) : ::byAngle(threshold);
    }
};

void PrintTo(const Pass& p, std::ostream* os) { *os << p.name; }

class sMeshMarched : public ::testing::TestWithParam<Pass> {};

TEST_P(sMeshMarched, LeavesAValidMeshOfFewerVertices)
{
    const varRef ball = marchedBall();
    const int vertexCount = ball["vert"].rCa().height;
    const int triangleCount = ball["verti"].rCa().height;
    const std::vector<float> before = arrayValues<float>(ball["vert"]);
    const Decimated d = decimate(copyOf(ball), GetParam().reduce());
    expectValidMesh(d);
    ASSERT_GT(d.collapsed, vertexCount / 20);
    // Each collapse removes exactly one vertex from the stored array.
    EXPECT_EQ(d.record["vert"].rCa().height, vertexCount - d.collapsed);
    EXPECT_LT(d.record["verti"].rCa().height, triangleCount);

    // Vertices never move: the survivors are input vertices in their old order.
    const std::vector<float> after = d.vert();
    size_t next = 0;
    // next moves only on a match, so reaching the end of after means it is an in-order subsequence
    // of before.
    for (size_t i = 0; i < before.size() && next < after.size(); i += 3)
        if (before[i] == after[next] && before[i + 1] == after[next + 1] && before[i + 2] == after[next + 2]) next += 3;
    EXPECT_EQ(next, after.size());

    std::ostringstream counts;
    counts << std::setw(15) << vertexCount << " vertexCount\n" << std::setw(15) << d.collapsed << " deleted\n";
    EXPECT_NE(d.out.find(counts.str()), std::string::npos) << d.out;
    EXPECT_EQ(d.out.find("outsize"), std::string::npos);
}

// The vertices that some triangle uses, renumbered in order, and the triangles.
std::pair<std::vector<float>, std::vector<int>> usedPart(const Decimated& d)
{
    const std::vector<float> vert = d.vert();
    std::vector<int> verti = d.verti();
    // -1 marks unused, 0 used; used entries then get consecutive new indices, so with vertices 0
    // and 2 used, vertex 2 becomes 1.
    std::vector<int> newIndex(vert.size() / 3, -1);
    for (int c : verti) newIndex[size_t(c)] = 0;
    std::vector<float> used;
    for (size_t v = 0; v < newIndex.size(); ++v)
        if (newIndex[v] == 0) {
            newIndex[v] = int(used.size() / 3);
            used.insert(used.end(), vert.begin() + 3 * long(v), vert.begin() + 3 * long(v) + 3);
        }
    for (int& c : verti) c = newIndex[size_t(c)];
    return {used, verti};
}

TEST_P(sMeshMarched, SecondPassWorksOnWhatTheFirstLeft)
{
    // Two passes on one sMesh give what a pass on a fresh build of the first result
    // gives, up to the vertices that lost all their triangles (a build drops those).
    const varRef ball = marchedBall();
    const Pass& p = GetParam();
    const Decimated twice = decimate(copyOf(ball), [&](sMesh& m) {
        // The first pass's count is discarded, so twice.collapsed counts only the second pass.
        p.reduce()(m);
        return p.reduce()(m);
    });
    const Decimated once = decimate(copyOf(ball), p.reduce());
    // This build drops the vertices the first pass left with no triangle.
    const Decimated rebuilt = decimate(copyOf(once.record), p.reduce());
    expectValidMesh(twice);
    EXPECT_GT(twice.collapsed, 0);
    EXPECT_EQ(twice.collapsed, rebuilt.collapsed);
    EXPECT_EQ(usedPart(twice), usedPart(rebuilt));
    // The two stored vertex counts differ by the number of vertices that the first pass's result
    // holds with no triangle.
    EXPECT_EQ(twice.record["vert"].rCa().height - rebuilt.record["vert"].rCa().height,
              once.record["vert"].rCa().height - int(usedPart(once).first.size() / 3));
}

// -0.17 is close to the cosine of 100 degrees (about -0.1736).
INSTANTIATE_TEST_SUITE_P(Passes, sMeshMarched,
                         ::testing::Values(Pass{"weight", 0.05f, true}, Pass{"angle_wider_than_100_degrees", -0.17f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
