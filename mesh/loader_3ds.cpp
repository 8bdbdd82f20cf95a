#include "loader_3ds.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/mesh.h>
#include <lib3ds/vector.h>

#include "trace.h"

const char* const kFileDontExist = "***ERROR***\nFile don't exist: \n";
const char* const kLoadingFileFailed = "***ERROR***\nLoading file failed: \n";

namespace {

// What the lib3ds callbacks work on: the open file and whether any access
// went wrong. lib3ds itself does not notice a file that ends too early.
struct File3ds {
    std::FILE* file = nullptr;
    long size = 0;
    bool failed = false;
};

Lib3dsBool io3dsError(void* self)
{
    const File3ds* f = static_cast<File3ds*>(self);
    return f->failed || std::ferror(f->file);
}

long io3dsSeek(void* self, long offset, Lib3dsIoSeek origin)
{
    File3ds* f = static_cast<File3ds*>(self);
    const int whence = origin == LIB3DS_SEEK_CUR ? SEEK_CUR : origin == LIB3DS_SEEK_END ? SEEK_END : SEEK_SET;
    const int result = std::fseek(f->file, offset, whence);
    if (result != 0 || std::ftell(f->file) > f->size) f->failed = true;
    return result;
}

long io3dsTell(void* self) { return std::ftell(static_cast<File3ds*>(self)->file); }

size_t io3dsRead(void* self, void* buffer, size_t size)
{
    File3ds* f = static_cast<File3ds*>(self);
    const size_t got = f->failed ? 0 : std::fread(buffer, 1, size, f->file);
    if (got < size) {
        std::memset(static_cast<char*>(buffer) + got, 0, size - got);
        f->failed = true;
    }
    return got;
}

size_t io3dsWrite(void* self, const void* buffer, size_t size)
{
    return std::fwrite(buffer, 1, size, static_cast<File3ds*>(self)->file);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct Lib3dsFileFree {
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};
struct Lib3dsIoFree {
    void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

// Reads the whole file through lib3ds; false when lib3ds or the file access failed.
bool read3ds(Lib3dsFile* model, std::FILE* file)
{
    File3ds f;
    f.file = file;
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    f.size = std::ftell(file);
    std::rewind(file);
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

void addMesh(varRef& tree, Lib3dsMesh* m)
{
    varRef rec;
    rec.create(tNameSpace);
    rec.add("name", std::string(m->name, strnlen(m->name, sizeof m->name)));
    if (!tree.exists("meshes")) tree.add("meshes", cNameSpaceArray());
    tree["meshes"].rNsa().push_back(rec);

    rec.add("ftm", cArray());
    cArray& ftm = rec["ftm"].rCa();
    ftm.create(tFloat, 16, 1, 1);
    float* pnt = ftm.ptr<float>();
    for (int i = 0; i < 16; ++i) {
        pnt[i] = m->matrix[i / 4][i % 4];
        TRACE(pnt[i]);
    }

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
}

}  // namespace

Loader3ds::Loader3ds(const std::string& name) : fileName(name) {}

Loader3ds::~Loader3ds() = default;

int Loader3ds::load(varRef& tree)
{
    std::unique_ptr<Lib3dsFile, Lib3dsFileFree> model(lib3ds_file_new());
    if (!model) throw kLoadingFileFailed;
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
        if (!file) throw kFileDontExist;
        if (!read3ds(model.get(), file.get())) throw kLoadingFileFailed;
    }
    if (!meshesAreSound(model.get())) throw kLoadingFileFailed;
    tree.add("name", "ROOT");
    for (Lib3dsMesh* m = model->meshes; m; m = m->next) addMesh(tree, m);
    return 1;
}
