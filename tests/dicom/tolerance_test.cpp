// Faults of form that real writers make and DCMTK reads past. The fixtures
// are what their names say and DCMTK reads each faulty file as its clean
// copy; the reader reads each alone with DCMTK's samples of the clean copy
// and the header values it holds, and as the middle slice of a series. Each
// read runs in a child of its own within ten seconds and 600 MB of address
// space.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include "array_samples.h"
#include "dcmtk_log_level.h"
#include "dicom_form_faults.h"
#include "dicom_reference.h"
#include "dicom_test_util.h"
#include "forked_run.h"

using namespace dicomfx;
using namespace dicomtest;

namespace {

std::string number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

// Each backslash-separated value by atof, as the header pass takes them.
std::vector<float> values(const std::string& text)
{
    std::vector<float> out;
    std::stringstream in(text);
    std::string value;
    while (std::getline(in, value, '\\')) out.push_back(float(std::atof(value.c_str())));
    return out;
}

// Half a unit in the last digit of a decimal string: 5e-10 for
// "0.000456413".
double halfLastDigit(const std::string& text)
{
    const size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    const size_t point = mantissa.find('.');
    const size_t digits = mantissa.find_last_of("0123456789");
    const int decimals = point == std::string::npos || digits < point ? 0 : int(digits - point);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// Whether each backslash-separated value of `a` is that of `b` to the last
// digit `b` holds.
bool sameValues(const std::string& a, const std::string& b)
{
    std::stringstream inA(a), inB(b);
    std::string x, y;
    while (std::getline(inB, y, '\\')) {
        if (!std::getline(inA, x, '\\')) return false;
        if (std::fabs(std::strtod(x.c_str(), nullptr) - std::strtod(y.c_str(), nullptr)) > halfLastDigit(y) * (1 + 1e-9))
            return false;
    }
    return !std::getline(inA, x, '\\');
}

std::string headerText(const std::array<float, 3>& position, float spacing, const std::string& modality)
{
    return "position=" + number(position[0]) + " " + number(position[1]) + " " + number(position[2]) +
           " spacing=" + number(spacing) + " modality=" + modality;
}

// The read of a directory: the error, the slices sent, whether each holds its
// reference samples, the position and spacing slice `shown` carries, and the
// Modality of the first (the descriptive strings come with the first alone).
std::string readOutcome(const std::string& dir, const std::vector<std::vector<uint16_t>>& references, size_t shown)
{
    ReadRun run(request(dir, 0));
    std::array<float, 3> position = {0, 0, 0};
    float spacing = -1;
    std::string modality = "none";
    size_t slices = 0;
    bool same = true;
    for (const varRef& e : run.sink.events) {
        if (e["eventType"].rInt() != STEP_DATA) continue;
        same = same && slices < references.size() && samplesOf(e["data"].rCa()) == references[slices];
        if (slices == 0 && e.exists("Modality")) modality = e["Modality"].rString();
        if (slices++ != shown) continue;
        position = {e["ImagePositionX"].rFloat(), e["ImagePositionY"].rFloat(), e["ImagePositionZ"].rFloat()};
        if (e.exists("PixelSpacing_mm")) spacing = e["PixelSpacing_mm"].rFloat();
    }
    return "error=" + run.error + " slices=" + std::to_string(slices) + (same ? " samples=dcmtk " : " samples=other ") +
           headerText(position, spacing, modality);
}

}  // namespace

TEST(FormFaultFixtures, TheFaultIsInTheBytes)
{
    for (const FormFault& f : formFaults()) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        f.write(dir / "faulty.dcm");
        f.writeClean(dir / "clean.dcm");
        EXPECT_TRUE(f.inBytes(dir / "faulty.dcm"));
        EXPECT_FALSE(f.inBytes(dir / "clean.dcm"));
    }
}

TEST(FormFaultFixtures, DcmtkReadsEachFaultyFileAsItsCleanCopy)
{
    // DCMTK's messages are not wanted here: the trailing zeros alone make
    // hundreds of thousands of warnings.
    const ScopedDcmtkLogLevel quiet(OFLogger::OFF_LOG_LEVEL);
    for (const FormFault& f : formFaults()) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string faulty = dir / "faulty.dcm", clean = dir / "clean.dcm";
        f.write(faulty);
        f.writeClean(clean);
        // DCMTK's parse of the faulty file and of its clean copy: the values
        // the fixture was written with, and those of the clean copy (to the
        // last digit its text holds) that the program takes.
        OFString position[2], spacing[2], modality[2];
        for (const int k : {0, 1}) {
            SCOPED_TRACE(k == 0 ? "faulty" : "clean");
            DcmFileFormat file;
            ASSERT_TRUE(file.loadFile((k == 0 ? faulty : clean).c_str()).good());
            DcmDataset* ds = file.getDataset();
            ASSERT_TRUE(ds->findAndGetOFStringArray(DCM_ImagePositionPatient, position[k]).good());
            ASSERT_TRUE(ds->findAndGetOFStringArray(DCM_PixelSpacing, spacing[k]).good());
            ASSERT_TRUE(ds->findAndGetOFString(DCM_Modality, modality[k]).good());
            ASSERT_EQ(values(position[k].c_str()).size(), 3u);
        }
        const std::vector<float> p = values(position[0].c_str());
        EXPECT_EQ(headerText({p[0], p[1], p[2]}, values(spacing[0].c_str()).at(0), modality[0].c_str()),
                  headerText(f.position, f.spacing, "CT"));
        EXPECT_TRUE(sameValues(position[0].c_str(), position[1].c_str())) << position[0] << " and " << position[1];
        // The first spacing, the one the program takes.
        const auto first = [](const OFString& list) { return std::string(list.c_str()).substr(0, list.find("\\")); };
        EXPECT_TRUE(sameValues(first(spacing[0]), first(spacing[1]))) << spacing[0] << " and " << spacing[1];
        EXPECT_EQ(modality[0], modality[1]);

        const std::vector<uint16_t> reference = dcmtkFrame0(clean);
        ASSERT_FALSE(reference.empty());
        // The frame in tiny fragments: DCMTK's decoder does not read it.
        EXPECT_EQ(dcmtkFrame0(faulty) == reference, f.dcmtkDecodes);
        if (f.dcmtkDecodes) {
            EXPECT_TRUE(reference == expectedFrame(f.phantom, kFaultSlice));
        }
    }
}

TEST(FormFaultTolerance, EachFileReadsAloneAndInASeries)
{
    const std::vector<FormFault> faults = formFaults();
    TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (size_t k = 0; k < faults.size(); ++k) {
        const FormFault& f = faults[k];
        const std::string alone = dir / ("alone" + std::to_string(k)), series = dir / ("series" + std::to_string(k));
        const std::string clean = dir / ("clean" + std::to_string(k) + ".dcm");
        std::filesystem::create_directories(alone);
        std::filesystem::create_directories(series);
        f.write(alone + "/f.dcm");
        f.writeClean(clean);
        const std::vector<uint16_t> reference = dcmtkFrame0(clean);
        ASSERT_FALSE(reference.empty()) << f.name;
        // The series: the faulty slice between two clean ones.
        for (int z = 0; z < 3; ++z) {
            const std::string path = series + "/" + sliceFileName(f.phantom, z);
            if (z == kFaultSlice) f.write(path);
            else saveSlice(*phantomSlice(f.phantom, z), path, Codec::Raw);
        }
        jobs.push_back([alone, reference] { return readOutcome(alone, {reference}, 0); });
        const std::vector<std::vector<uint16_t>> inSeries = {expectedFrame(f.phantom, 0), reference,
                                                             expectedFrame(f.phantom, 2)};
        jobs.push_back([series, inSeries] { return readOutcome(series, inSeries, kFaultSlice); });
    }
    const std::vector<ForkedRun> runs = runForkedAll(jobs, phantomReadLimits());
    for (size_t k = 0; k < faults.size(); ++k) {
        const FormFault& f = faults[k];
        SCOPED_TRACE(f.name);
        const std::string read = " samples=dcmtk " + headerText(f.position, f.spacing, "CT");
        EXPECT_TRUE(runs[2 * k].ended);
        EXPECT_EQ(runs[2 * k].report, "error= slices=1" + read);
        EXPECT_TRUE(runs[2 * k + 1].ended);
        EXPECT_EQ(runs[2 * k + 1].report, "error= slices=3" + read);
    }
}
