// Models read from ".mesh" files.
#include "model.h"

#include <cstring>

#include "bytereader.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "platform/display/dxdisplayhandler.h"
#include "sys/file.h"

namespace {

constexpr size_t kMeshHeaderBytes = 8;     // "TRIS", vertex count, triangle count
constexpr size_t kMeshVertexBytes = 16;    // eight signed 16-bit values
constexpr size_t kMeshTriangleBytes = 6;   // three unsigned 16-bit indices
constexpr float kMeshUnit = 0.001f;        // file values are thousandths

// The cast to int16_t restores the sign: 0xFC18 reads as 64536, becomes -1000 and gives -1.0.
float ReadScaled(const unsigned char* p) { return static_cast<int16_t>(ReadU16LE(p)) * kMeshUnit; }

} // namespace

// Fills a local and moves it to out only at the end, so a rejected file leaves out as it was.
bool ParseMesh(std::string_view bytes, TMeshContent* out)
{
    if (bytes.size() < kMeshHeaderBytes || std::memcmp(bytes.data(), "TRIS", 4) != 0)
        return false;
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t vertexCount = ReadU16LE(p + 4);
    size_t triangleCount = ReadU16LE(p + 6);
    // One triangle with three vertices needs 8 + 48 + 6 = 62 bytes. Both counts are 16-bit, so the
    // sum stays below 1.5 million and cannot overflow. This check covers every read below; extra
    // bytes at the end are accepted.
    size_t needed = kMeshHeaderBytes + vertexCount * kMeshVertexBytes + triangleCount * kMeshTriangleBytes;
    if (bytes.size() < needed)
        return false;

    TMeshContent content;
    content.vertices.resize(vertexCount);
    const unsigned char* at = p + kMeshHeaderBytes;
    for (TModelVertex& v : content.vertices) {
        // The array fixes the order of the values in the file: position, normal, then texture
        // coordinates.
        float* fields[] = {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v};
        for (float* field : fields) {
            *field = ReadScaled(at);
            at += 2;
        }
    }
    content.indices.resize(triangleCount * 3);
    for (uint16_t& index : content.indices) {
        index = ReadU16LE(at);
        at += 2;
        // Rejects an index past the last vertex, so users of the content can look up vertices
        // without checking. With no vertices, any triangle fails.
        if (index >= vertexCount)
            return false;
    }
    *out = std::move(content);
    return true;
}

TModel::TModel() = default;
TModel::~TModel() = default;

// Drops only the vertices; the file name, indices and counts stay, and Restore needs the name to
// read the file again.
void TModel::ReleaseDeviceObjects()
{
    if (mData)
        mData->vertexBuffer.clear();
}

// If the reload fails after Load has dropped the data, the name is gone too and later calls do
// nothing.
void TModel::Restore()
{
    if (mData)
        Load(mData->fileName);
}

// Shares one model per key while the registry can still find it. A failed load is not registered,
// so the next request tries the file again.
std::shared_ptr<TModel> TModel::Get(const TString& name)
{
    TString key = ModelAssetKey(name);
    if (std::shared_ptr<TModel> live = GetAssetRegistry()->FindAs<TModel>(key))
        return live;
    auto model = std::make_shared<TModel>();
    if (!model->Load(name))
        return nullptr;
    GetAssetRegistry()->Register(key, model);
    return model;
}

// Builds the new data aside and installs it as the last step. Without a handler that has Direct3D
// it returns before touching the old data; any later failure leaves the model empty.
bool TModel::Load(const TString& name)
{
    const TDxDisplayHandler* handler = GetDxDisplayHandler();
    if (!handler || !handler->mData->mDxContext->HasDirect3D())
        return false;
    TString fileName = name;  // name may be our own remembered one
    mData.reset();
    // The text may stand anywhere in the name, not just at its end.
    if (!strstr(fileName.CStr(), ".mesh"))
        return false;
    TString path = DisplayEnvironment().FindFile(fileName.CStr());
    std::string bytes;
    if (path.IsEmpty() || !sys::ReadBinaryFile(path.CStr(), bytes))
        return false;
    TMeshContent content;
    if (!ParseMesh(bytes, &content)) {
        DebugLog("TModel::Load: %s is not a valid mesh", fileName.CStr());
        return false;
    }
    auto data = std::make_unique<TModelData>();
    data->vertexCount = static_cast<uint32_t>(content.vertices.size());
    data->indexCount = static_cast<uint32_t>(content.indices.size());
    data->vertexBuffer = std::move(content.vertices);
    data->indices = std::move(content.indices);
    data->fileName = fileName;
    mData = std::move(data);
    return true;
}

std::shared_ptr<TAsset> LoadModelAsset(const TString& name)
{
    return TModel::Get(name);
}
