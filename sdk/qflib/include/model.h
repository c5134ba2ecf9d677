// Models: triangle meshes read from ".mesh" files into a vertex buffer, shared as assets.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "asset.h"
#include "tstring.h"

// One vertex of the position | normal | texture-coordinate format.
struct TModelVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};

// Vertex format bits of TModelVertex (position, normal, one texture-coordinate set).
constexpr uint32_t kModelVertexFormat = 0x0002 | 0x0010 | 0x0100;

// The decoded content of a ".mesh" file.
struct TMeshContent {
    std::vector<TModelVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle
};

// Decodes ".mesh" bytes: "TRIS", vertex and triangle counts, then the vertices and the
// triangles. False when the magic is wrong, the bytes are shorter than the counts promise or a
// triangle names a vertex that does not exist.
bool ParseMesh(std::string_view bytes, TMeshContent* out);

// The device part of a model.
struct TModelData {
    std::vector<TModelVertex> vertexBuffer;  // empty while released
    uint32_t vertexCount = 0;
    std::vector<uint16_t> indices;
    uint32_t indexCount = 0;
    TString fileName;  // for Restore
};

class TModel : public TAsset {
public:
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TModel::ClassId); }

    TModel();
    bool IsKindOf(TAssetClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
    ~TModel() override;
    // Drops the vertex buffer.
    void ReleaseDeviceObjects() override;
    // Loads again from the remembered file name.
    void Restore() override;

    // The live model of that name, else a newly loaded one (registered); empty on failure.
    static std::shared_ptr<TModel> Get(const TString& name);
    // Reads the ".mesh" file; false (and no data) on failure.
    bool Load(const TString& name);

    // The loaded data, or null.
    const TModelData* GetData() const { return mData.get(); }

private:
    std::unique_ptr<TModelData> mData;
};

// The loader TAssetMap::Add tries for models: TModel::Get (name).
std::shared_ptr<TAsset> LoadModelAsset(const TString& name);
