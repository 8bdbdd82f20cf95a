#include "loader_3ds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/mesh.h>
#include <lib3ds/vector.h>

#include "clean_3ds.h"
#include "trace.h"

const char* const kFileDontExist = "***ERROR***\nFile don't exist: \n";
const char* const kLoadingFileFailed = "***ERROR***\nLoading file failed: \n";

namespace {

// What the lib3ds callbacks read: the checked copy of the file in memory.
// Reads past its end are zero-filled and remembered, since lib3ds itself
// does not notice data that ends too early.
struct File3ds {
    const std::string* bytes = nullptr;
    long pos = 0;
    bool failed = false;
};

Lib3dsBool io3dsError(void* self) { return static_cast<File3ds*>(self)->failed; }

long io3dsSeek(void* self, long offset, Lib3dsIoSeek origin)
{
    File3ds* f = static_cast<File3ds*>(self);
    const long size = long(f->bytes->size());
    const long base = origin == LIB3DS_SEEK_CUR ? f->pos : origin == LIB3DS_SEEK_END ? size : 0;
    if (offset > size - base || offset < -base) {
        f->failed = true;
        return -1;
    }
    f->pos = base + offset;
    return 0;
}

long io3dsTell(void* self) { return static_cast<File3ds*>(self)->pos; }

size_t io3dsRead(void* self, void* buffer, size_t size)
{
    File3ds* f = static_cast<File3ds*>(self);
    const size_t left = f->bytes->size() - size_t(f->pos);
    const size_t got = std::min(size, left);
    std::memcpy(buffer, f->bytes->data() + f->pos, got);
    f->pos += long(got);
    if (got < size) {
        std::memset(static_cast<char*>(buffer) + got, 0, size - got);
        f->failed = true;
    }
    return got;
}

size_t io3dsWrite(void*, const void*, size_t) { return 0; }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct Lib3dsFileFree {
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};
struct Lib3dsIoFree {
    void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

// The whole file; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    return true;
}

// lib3ds reads the checked bytes; false when it or the access failed.
bool read3ds(Lib3dsFile* model, const std::string& bytes)
{
    File3ds f;
    f.bytes = &bytes;
    std::unique_ptr<Lib3dsIo, Lib3dsIoFree> io(
        lib3ds_io_new(&f, io3dsError, io3dsSeek, io3dsTell, io3dsRead, io3dsWrite));
    if (!io) return false;
    const bool ok = lib3ds_file_read(model, io.get());
    return ok && !f.failed;
}

// Every face must index a point of its mesh.
bool meshesAreSound(const Lib3dsFile* model)
{
    for (const Lib3dsMesh* m = model->meshes; m; m = m->next) {
        if ((m->points > 0 && !m->pointL) || (m->faces > 0 && !m->faceL)) return false;
        for (Lib3dsDword f = 0; f < m->faces; ++f)
            for (int k = 0; k < 3; ++k)
                if (m->faceL[f].points[k] >= m->points) return false;
    }
    return true;
}

void putWord(std::string& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (8 * i) & 0xff);
}

// The objects of the clean copy (a main chunk holding one editor chunk of
// object chunks), each as a file of its own: lib3ds keeps about 100 bytes
// per face, so it reads one object at a time.
class CleanObjects {
public:
    explicit CleanObjects(const std::string& clean) : clean_(clean) {}
    // The next object as a whole file; false after the last.
    bool next(std::string& file)
    {
        if (at_ + kHeader > clean_.size()) return false;
        uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = length << 8 | uint8_t(clean_[at_ + 2 + size_t(i)]);
        if (length < kHeader || length > clean_.size() - at_) return false;
        file.assign(clean_, 0, 2 * kHeader);
        putWord(file, 2, uint32_t(2 * kHeader + length));
        putWord(file, kHeader + 2, uint32_t(kHeader + length));
        file.append(clean_, at_, length);
        at_ += length;
        return true;
    }

private:
    static constexpr size_t kHeader = 6;
    const std::string& clean_;
    size_t at_ = 2 * kHeader;  // past the main and editor headers
};

// The mesh record of a lib3ds mesh (its matrix not yet traced).
varRef meshRecord(const std::string& name, const Lib3dsMesh* m)
{
    varRef rec;
    rec.create(tNameSpace);
    rec.add("name", name);

    rec.add("ftm", cArray());
    cArray& ftm = rec["ftm"].rCa();
    ftm.create(tFloat, 16, 1, 1);
    float* pnt = ftm.ptr<float>();
    for (int i = 0; i < 16; ++i) pnt[i] = m->matrix[i / 4][i % 4];

    rec.add("vert", cArray());
    cArray& vert = rec["vert"].rCa();
    vert.create(tFloat, 3, int(m->points), 1);
    float* v = vert.ptr<float>();
    for (Lib3dsDword k = 0; k < m->points; ++k) lib3ds_vector_copy(v + 3 * size_t(k), m->pointL[k].pos);

    rec.add("verti", cArray());
    cArray& verti = rec["verti"].rCa();
    verti.create(tInt, 3, int(m->faces), 1);
    int* t = verti.ptr<int>();
    for (Lib3dsDword f = 0; f < m->faces; ++f)
        for (int k = 0; k < 3; ++k) t[3 * size_t(f) + size_t(k)] = m->faceL[f].points[k];
    return rec;
}

}  // namespace

Loader3ds::Loader3ds(const std::string& name) : fileName(name) {}

Loader3ds::~Loader3ds() = default;

int Loader3ds::load(varRef& tree)
{
    std::string clean;
    std::vector<std::string> names;
    {
        std::string bytes;
        if (!readWholeFile(fileName, bytes)) throw kFileDontExist;
        if (!clean3ds(bytes, clean, names)) throw kLoadingFileFailed;
    }
    // Every object is read before the tree changes; lib3ds gives each one
    // back as the only mesh of its file.
    std::vector<varRef> records;
    CleanObjects objects(clean);
    std::string file;
    for (size_t index = 0; objects.next(file); ++index) {
        std::unique_ptr<Lib3dsFile, Lib3dsFileFree> model(lib3ds_file_new());
        if (!model) throw kLoadingFileFailed;
        if (!read3ds(model.get(), file) || !meshesAreSound(model.get())) throw kLoadingFileFailed;
        for (const Lib3dsMesh* m = model->meshes; m; m = m->next) {
            if (index >= names.size()) throw kLoadingFileFailed;
            records.push_back(meshRecord(names[index], m));
        }
    }
    tree.add("name", "ROOT");
    if (records.empty()) return 1;
    tree.add("meshes", cNameSpaceArray());
    cNameSpaceArray& meshes = tree["meshes"].rNsa();
    meshes.reserve(int(records.size()));
    for (const varRef& rec : records) {
        meshes.push_back(rec);
        const float* pnt = rec["ftm"].rCa().ptr<float>();
        for (int i = 0; i < 16; ++i) TRACE(pnt[i]);
    }
    return 1;
}
