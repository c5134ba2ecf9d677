// The display handler the engine installs: the DirectX-style handler plus the 3D operations
// (transforms, camera, projection, lights, material, culling, z-buffered primitives and the
// ray-triangle test). The software device has no transform stage, so the transforms, lights
// and material are kept here and applied to the vertices before they are rasterised.
#pragma once
#include <array>
#include <optional>

#include "platform/display/dxdisplayhandler.h"

class TEngineHub;

// Vertex format bits of the untransformed vertices DrawPrimitive takes.
constexpr uint32_t kVertexPosition = 0x002;
constexpr uint32_t kVertexNormal = 0x010;
constexpr uint32_t kVertexDiffuse = 0x040;
constexpr uint32_t kVertexSpecular = 0x080;
constexpr uint32_t kVertexTexture1 = 0x100;

constexpr int kMaxLights = 8;  // lights the device keeps switched on at once

class TDx3dDisplayHandler : public TDxDisplayHandler {
public:
    TDx3dDisplayHandler();

    // Makes a 3D handler and hands it to the platform, which deletes the previous one.
    static void Install(TEngineHub* platform);

    bool IntersectTriangle(const TVector3& origin, const TVector3& direction, const TVector3& v0, const TVector3& v1,
                           const TVector3& v2, float* distance, TVector3* hit) override;
    void SetMaterial(const TMaterial& material) override;
    void SetLight(int index, const TLight* light) override;
    bool Begin3d() override;
    void End3d() override;
    // Sets up the display, then the 3D defaults (identity transforms, a 45-degree perspective,
    // white ambient light, a white material).
    bool SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow) override;
    void SetWorldTransform(const TMatrix& matrix) override;
    void SetViewTransform(const TMatrix& matrix) override;
    void SetProjectionTransform(const TMatrix& matrix) override;
    void SetLookAt(const TVector3& eye, const TVector3& target, const TVector3& up) override;
    void SetPerspective(float zNear, float zFar, float fieldOfView, float aspect) override;
    void SetOrtho(float zNear, float zFar) override;
    void GetWorldTransform(TMatrix* matrix) override;
    void GetViewTransform(TMatrix* matrix) override;
    void GetProjectionTransform(TMatrix* matrix) override;
    void SetCullMode(int kind) override;
    void SetAmbient(const TColor& color) override;
    // Untransformed vertices (position, optional normal, colours and texture coordinates) are
    // transformed, lit and drawn with the z-buffer; pre-transformed ones as the base draws them.
    void DrawPrimitive(int kind, const TVertexData& vertices) override;
    void DrawIndexedPrimitive(int kind, const TVertexData& vertices, const uint16_t* indices,
                              int indexCount) override;

private:
    struct TClipVertex;
    // Transforms and lights the vertices; false for a format it cannot read.
    bool ProcessVertices(const TVertexData& data, std::vector<TClipVertex>* out);
    void DrawTriangles(int kind, const std::vector<TClipVertex>& vertices, const uint16_t* indices, int count);
    void DrawClipped(const TClipVertex& a, const TClipVertex& b, const TClipVertex& c);

    TMatrix mWorld;
    TMatrix mView;
    TMatrix mProjection;
    TMaterial mMaterial;
    std::array<std::optional<TLight>, kMaxLights> mLights;
};
