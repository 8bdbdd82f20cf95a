#include "dicom_fixtures.h"

#include "file_bytes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>

namespace fs = std::filesystem;

namespace dicomfx {
namespace {

struct CodecRegistration {
    CodecRegistration()
    {
        DcmRLEEncoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        DJLSEncoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    }
    ~CodecRegistration()
    {
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
        DJLSEncoderRegistration::cleanup();
        DJEncoderRegistration::cleanup();
        DcmRLEEncoderRegistration::cleanup();
    }
};

std::string numberList(const double* v, int n)
{
    std::ostringstream out;
    for (int i = 0; i < n; ++i) out << (i ? "\\" : "") << v[i];
    return out.str();
}

int storedOf(const Phantom& p, int modality)
{
    return static_cast<int>(std::lround((modality - p.intercept) / p.slope));
}

std::string seriesUid(const Phantom& p)
{
    return "1.2.826.0.1.3680043.2.1143.77." + std::to_string(p.seriesNumber);
}

void check(const OFCondition& c, const char* what)
{
    if (c.bad()) throw std::runtime_error(std::string(what) + ": " + c.text());
}
// Distance of p from the segment a-b.
double segmentDistance(const double p[3], const double a[3], const double b[3])
{
    double ab[3], ap[3], t = 0, len = 0;
    for (int i = 0; i < 3; ++i) {
        ab[i] = b[i] - a[i];
        ap[i] = p[i] - a[i];
        t += ab[i] * ap[i];
        len += ab[i] * ab[i];
    }
    t = len > 0 ? std::clamp(t / len, 0.0, 1.0) : 0.0;
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
    return std::sqrt(d);
}

// Bone of the face: upper jaw with teeth, lower jaw with its two rami, cheek arches.
bool faceBone(const double q[3])
{
    const double x = q[0], y = q[1], z = q[2];
    // Upper jaw: a rounded block under the nose, joined to the skull base.
    const double mx = x / 36, my = (y + 50) / 30, mz = (z + 50) / 15;
    if (mx * mx + my * my + mz * mz < 1) return true;
    // Dental arch: an elliptic ring in front, teeth above and below the bite.
    if (y < -30) {
        const double r = std::sqrt((x / 40) * (x / 40) + ((y + 30) / 46) * ((y + 30) / 46));
        const double radial = (r - 1) * 43;
        const double angle = std::atan2(y + 30, x);
        const bool tooth = std::cos(angle * 16) > -0.3;  // gaps between teeth
        if (std::abs(radial) < 4.5 && z > -70 && z < -58 && tooth) return true;
        if (std::abs(radial) < 4.5 && z > -80 && z <= -70 && tooth && std::cos(angle * 16) > 0) return true;
        // Lower jaw: a plate along the arch below the teeth, rising backwards.
        const double bottom = -100 + 12 * (y + 76) / 46;
        if (std::abs(radial) < 5 && z > bottom && z < -78) return true;
    }
    for (int side = -1; side <= 1; side += 2) {
        // Rami: plates from the jaw's back end up to the skull base.
        const double ramusLow[3] = {side * 41.0, -34, -86}, ramusHigh[3] = {side * 46.0, -22, -44};
        const double cheek[3] = {side * 44.0, -58, -30}, temple[3] = {side * 62.0, -5, -28};
        if (segmentDistance(q, ramusLow, ramusHigh) < 7) return true;
        if (segmentDistance(q, cheek, temple) < 5) return true;
    }
    return false;
}

// Modality value of the head phantom at voxel (x, y, z); geometry in mm about
// the volume centre, superior +z, anterior -y, scaled to the volume's extent.
double headModality(const Phantom& p, int x, int y, int z)
{
    const double ex = p.cols * p.spacing, ey = p.rows * p.spacing;
    const double ez = std::abs(p.step[2]) * p.slices;
    const double s = std::min({ex / 230.0, ey / 230.0, ez / 200.0});
    const double px = ((x + 0.5) * p.spacing - ex / 2) / s;
    const double py = ((y + 0.5) * p.spacing - ey / 2) / s;
    const double pz = ((p.step[2] < 0 ? p.slices - 0.5 - z : z + 0.5) * std::abs(p.step[2]) - ez / 2) / s;
    const double noise = ((x * 7 + y * 13 + z * 29) % 11) - 5;

    // A plastic rod along z beside the head.
    const double rx = px - 95, ry = py - 80;
    if (rx * rx + ry * ry < 36 && std::abs(pz) < 60) return 120 + noise;

    auto inSphere = [&](double cx, double cy, double cz, double r) {
        const double dx = px - cx, dy = py - cy, dz = pz - cz;
        return dx * dx + dy * dy + dz * dz < r * r;
    };
    // Openings of the face: air cavities lined with bone.
    const double orbitX = 30, orbitY = -70, orbitZ = -12, orbitR = 17;
    const double noseY = -78, noseZ = -40, noseR = 12;
    const bool orbit = inSphere(-orbitX, orbitY, orbitZ, orbitR) || inSphere(orbitX, orbitY, orbitZ, orbitR);
    const bool nose = inSphere(0, noseY, noseZ, noseR);
    if (orbit || nose) return -1000 + noise;
    const bool socket = inSphere(-orbitX, orbitY, orbitZ, orbitR + 4) ||
                        inSphere(orbitX, orbitY, orbitZ, orbitR + 4) || inSphere(0, noseY, noseZ, noseR + 4);

    // Cranium: an ellipsoid shell with a flattened base, outer and inner tables
    // of compact bone and spongy bone between them.
    const double a = 70, b = 88, c = 78, cz = 14;
    const double zr = pz - cz;
    const double zc = zr < -40 ? -40 + (zr + 40) * 1.6 : zr;
    const double r = std::sqrt(px * px / (a * a) + py * py / (b * b) + zc * zc / (c * c));
    const double depth = (1.0 - r) * 78.0;  // mm inward from the outer surface, roughly
    if (depth < 0) {
        const double q[3] = {px, py, pz};
        if ((socket && depth > -4) || faceBone(q)) return 1100 + 8 * noise;
        return -1000 + noise;
    }
    if (depth < 7 || socket) {
        const double table = std::min(depth, 7 - depth);
        return (table < 2 || socket ? 1350 : 620) + 8 * noise;
    }
    // Brain with two ventricles of fluid.
    if (inSphere(-10, 5, cz, 11) || inSphere(10, 5, cz, 11)) return 8 + noise;
    return 36 + noise;
}

}  // namespace

void registerCodecs()
{
    static const CodecRegistration registration;
}

int storedValue(const Phantom& p, int x, int y, int z)
{
    if (p.shape == Shape::Head) return storedOf(p, static_cast<int>(std::lround(headModality(p, x, y, z))));
    const double cx = p.cols / 2.0, cy = p.rows / 2.0, cz = p.slices / 2.0;
    const double r = 0.35 * std::min({p.cols, p.rows, p.slices});
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, dz = z + 0.5 - cz;
    if (dx * dx + dy * dy + dz * dz <= r * r) return storedOf(p, p.sphereValue);
    return storedOf(p, p.airValue) + (x + 2 * y + 3 * z) % 8;
}

double modalityValue(const Phantom& p, int x, int y, int z)
{
    return storedValue(p, x, y, z) * p.slope + p.intercept;
}

unsigned short expectedSample(const Phantom& p, int x, int y, int z)
{
    const long v = std::lround(modalityValue(p, x, y, z));
    return static_cast<unsigned short>(static_cast<unsigned long>(v + 32768) & 0xFFFFu);
}

std::vector<unsigned short> expectedFrame(const Phantom& p, int z)
{
    std::vector<unsigned short> frame;
    frame.reserve(static_cast<size_t>(p.rows) * p.cols);
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) frame.push_back(expectedSample(p, x, y, z));
    return frame;
}

std::unique_ptr<DcmFileFormat> phantomSlice(const Phantom& p, int z)
{
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset* ds = file->getDataset();
    char uid[100];
    double position[3];
    for (int a = 0; a < 3; ++a) position[a] = p.origin[a] + z * p.step[a];
    const double spacing[2] = {p.spacing, p.spacing};

    ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1143.77");
    ds->putAndInsertString(DCM_SeriesInstanceUID, seriesUid(p).c_str());
    const bool head = p.shape == Shape::Head;
    ds->putAndInsertString(DCM_PatientName, head ? "Phantom^Head" : "Phantom^Sphere");
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertString(DCM_Manufacturer, "volmesh");
    ds->putAndInsertString(DCM_ManufacturerModelName, head ? "head phantom" : "sphere phantom");
    ds->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
    ds->putAndInsertString(DCM_StudyDate, "20260101");
    ds->putAndInsertString(DCM_StudyDescription, head ? "Head phantom" : "Sphere in air");
    ds->putAndInsertString(DCM_SliceThickness, "2.5");
    ds->putAndInsertString(DCM_SeriesNumber, std::to_string(p.seriesNumber).c_str());
    ds->putAndInsertString(DCM_InstanceNumber, std::to_string(p.firstInstance + z).c_str());
    ds->putAndInsertString(DCM_ImagePositionPatient, numberList(position, 3).c_str());
    ds->putAndInsertString(DCM_ImageOrientationPatient, numberList(p.orientation, 6).c_str());
    ds->putAndInsertString(DCM_PixelSpacing, numberList(spacing, 2).c_str());
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(p.rows));
    ds->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(p.cols));
    ds->putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(p.bitsAllocated));
    ds->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(p.bitsStored));
    ds->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(p.bitsStored - 1));
    ds->putAndInsertUint16(DCM_PixelRepresentation, p.signedPixels ? 1 : 0);
    std::ostringstream slope, intercept;
    slope << p.slope;
    intercept << p.intercept;
    ds->putAndInsertString(DCM_RescaleSlope, slope.str().c_str());
    ds->putAndInsertString(DCM_RescaleIntercept, intercept.str().c_str());

    std::vector<Uint16> pixels(static_cast<size_t>(p.rows) * p.cols);
    const unsigned mask = (1u << p.bitsStored) - 1u;
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x) {
            const auto v = static_cast<unsigned>(storedValue(p, x, y, z));
            // Signed samples keep their sign bits above the stored bits.
            pixels[static_cast<size_t>(y) * p.cols + x] =
                static_cast<Uint16>(p.signedPixels ? v : (v & mask));
        }
    putPixelData(*ds, pixels, p.bitsAllocated);
    return file;
}

Phantom withSize(Phantom p, int rows, int cols)
{
    p.rows = rows;
    p.cols = cols;
    return p;
}

std::unique_ptr<DcmFileFormat> sliceHeader(const Phantom& p, int z, int rows, int cols)
{
    auto file = phantomSlice(withSize(p, 1, 1), z);
    file->getDataset()->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
    file->getDataset()->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(cols));
    return file;
}

std::unique_ptr<DcmFileFormat> bitFramesHeader(const Phantom& p, int z, int side, int frames)
{
    auto file = sliceHeader(p, z, side, side);
    DcmDataset* ds = file->getDataset();
    ds->putAndInsertUint16(DCM_BitsAllocated, 1);
    ds->putAndInsertUint16(DCM_BitsStored, 1);
    ds->putAndInsertUint16(DCM_HighBit, 0);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    return file;
}

void putPixelData(DcmDataset& ds, const std::vector<unsigned short>& samples, int bitsAllocated)
{
    if (bitsAllocated == 8) {
        const std::vector<Uint8> bytes(samples.begin(), samples.end());
        check(ds.putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size())),
              "pixel data");
    } else {
        check(ds.putAndInsertUint16Array(DCM_PixelData, samples.data(), static_cast<unsigned long>(samples.size())),
              "pixel data");
    }
}

namespace {
// The pixel data compressed into xfer by DCMTK's encoder for it.
E_TransferSyntax compressed(DcmDataset& ds, E_TransferSyntax xfer, const DcmRepresentationParameter& param,
                            const char* what)
{
    registerCodecs();
    check(ds.chooseRepresentation(xfer, &param), what);
    return xfer;
}
}  // namespace

E_TransferSyntax encodeSlice(DcmDataset& ds, Codec codec)
{
    switch (codec) {
    case Codec::Raw: break;
    case Codec::Rle: return compressed(ds, EXS_RLELossless, DcmRLERepresentationParameter(), "RLE");
    case Codec::JpegLossless: return compressed(ds, EXS_JPEGProcess14SV1, DJ_RPLossless(), "JPEG lossless");
    case Codec::JpegLsLossless:
        return compressed(ds, EXS_JPEGLSLossless, DJLSRepresentationParameter(), "JPEG-LS lossless");
    case Codec::JpegBaseline: return compressed(ds, EXS_JPEGProcess1, DJ_RPLossy(), "JPEG baseline");
    case Codec::RawBigEndian: return EXS_BigEndianExplicit;
    case Codec::JpegExtended: return compressed(ds, EXS_JPEGProcess2_4, DJ_RPLossy(), "JPEG extended");
    case Codec::JpegSpectral: return compressed(ds, EXS_JPEGProcess6_8, DJ_RPLossy(), "JPEG spectral selection");
    case Codec::JpegProgressive: return compressed(ds, EXS_JPEGProcess10_12, DJ_RPLossy(), "JPEG progressive");
    }
    return EXS_LittleEndianExplicit;
}

void saveSlice(DcmFileFormat& file, const std::string& path, Codec codec)
{
    DcmDataset* ds = file.getDataset();
    const E_TransferSyntax xfer = encodeSlice(*ds, codec);
    if (!ds->canWriteXfer(xfer)) throw std::runtime_error("cannot write the transfer syntax");
    check(file.saveFile(path.c_str(), xfer), "save");
}

std::string sliceFileName(const Phantom& p, int z)
{
    int n = z;
    if (p.shuffledNames) {
        // A fixed permutation of 0 .. slices-1 that differs from the slice order.
        std::vector<int> order(static_cast<size_t>(p.slices));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(12345u + static_cast<unsigned>(p.seriesNumber)));
        n = order[static_cast<size_t>(z)];
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.dcm", p.namePrefix.c_str(), n);
    return name;
}

void storeIn8Bits(Phantom& p)
{
    p.bitsAllocated = p.bitsStored = 8;
    p.slope = 1;
    p.intercept = -128;
    p.sphereValue = 100;
    p.airValue = -100;
}

std::vector<std::string> writePhantomSeries(const std::string& dir, const Phantom& p)
{
    fs::create_directories(dir);
    std::vector<std::string> paths;
    for (int z = 0; z < p.slices; ++z) {
        paths.push_back(dir + "/" + sliceFileName(p, z));
        saveSlice(*phantomSlice(p, z), paths.back(), p.codec);
    }
    return paths;
}

std::vector<std::string> writeSeriesWith(const std::string& dir, Phantom p, int slices,
                                         const std::function<void(const std::string&, const Phantom&, int)>& write)
{
    fs::create_directories(dir);
    p.slices = slices;
    std::vector<std::string> paths;
    for (int z = 0; z < p.slices; ++z) {
        paths.push_back(dir + "/" + sliceFileName(p, z));
        write(paths.back(), p, z);
    }
    return paths;
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

size_t growPixelData(const std::string& path, uint32_t length)
{
    std::string bytes = readFile(path);
    size_t at = std::string::npos;
    for (const char* vr : {"OB", "OW"}) {
        const size_t found = bytes.rfind(std::string("\xE0\x7F\x10\x00", 4) + vr + std::string(2, '\0'));
        if (found != std::string::npos && (at == std::string::npos || found > at)) at = found;
    }
    if (at == std::string::npos || at + 12 + le32(bytes, at + 8) != bytes.size())
        throw std::runtime_error("pixel data does not end the file");
    putLe32(bytes, at + 8, length);
    writeFile(path, bytes);
    fs::resize_file(path, at + 12 + std::uintmax_t(length));
    return at + 12;
}

void truncateFile(const std::string& path, long size)
{
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
}

long fileSize(const std::string& path)
{
    return static_cast<long>(fs::file_size(path));
}

}  // namespace dicomfx
