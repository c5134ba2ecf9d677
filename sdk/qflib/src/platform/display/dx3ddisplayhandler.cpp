// The 3D operations of the display handler over the software device.
#include "platform/display/dx3ddisplayhandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "debug.h"
#include "geometry3d.h"
#include "enginehub.h"
#include "platform/display/displayenv.h"
#include "sys/soft3d.h"

namespace {

// Transforms, lights, clips and rasterizes triangles on the CPU. A draw call turns its vertices
// into clip-space vertices with colours, groups them into triangles by primitive kind, cuts those
// at the near plane, maps them to the viewport and hands them to the rasterizer. Matrices,
// material and lights are kept in the handler, while culling, ambient and depth settings live in
// the device's draw state. The setters are ignored while there is no device, so a display must be
// set first, and drawing also needs an open scene.
constexpr float kDefaultNear = 0.1f;
constexpr float kDefaultFar = 1000.0f;
constexpr float kDefaultFieldOfView = 0.7853982f;  // a quarter turn's half: 45 degrees
constexpr int kMaxClippedVertices = 4;             // a triangle cut by one plane

// These three treat alpha like the colour channels and do not clamp, so a sum of lights can pass 1
// and its alpha has to be set afterwards.
TColor Scale(const TColor& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
TColor Mul(const TColor& a, const TColor& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
TColor Add(const TColor& a, const TColor& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// Alpha is in the top byte, then red, green and blue: 0x80FF0000 gives r 1, g 0, b 0, a about 0.5.
TColor Unpack(uint32_t c)
{
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// Uses the upper 3x3 part for a row vector and leaves out the translation row, since a direction
// must not shift when the object moves.
TVector3 TransformNormal(const TMatrix& m, const TVector3& n)
{
    return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0], n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
            n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

} // namespace

// Kept before the division by w, because along an edge these values change linearly only in clip
// space; the near-plane cut relies on that.
struct TDx3dDisplayHandler::TClipVertex {
    float x = 0, y = 0, z = 0, w = 1;  // clip space
    TColor colour;
    float u = 0, v = 0;
};

TDx3dDisplayHandler::TDx3dDisplayHandler()
    : mWorld(IdentityMatrix()), mView(IdentityMatrix()), mProjection(IdentityMatrix())
{
}

void TDx3dDisplayHandler::Install(TEngineHub* platform)
{
    platform->SetDisplayHandler(new TDx3dDisplayHandler);
}

bool TDx3dDisplayHandler::IntersectTriangle(const TVector3& origin, const TVector3& direction, const TVector3& v0,
                                            const TVector3& v1, const TVector3& v2, float* distance, TVector3* hit)
{
    return IntersectRayTriangle(origin, direction, v0, v1, v2, distance, hit);
}

void TDx3dDisplayHandler::SetMaterial(const TMaterial& material)
{
    if (mData->mDevice)
        mMaterial = material;
}

// Stores a copy in the slot, so the caller's light need not outlive the call. Null or a kind
// outside directional to spot switches the slot off.
void TDx3dDisplayHandler::SetLight(int index, const TLight* light)
{
    if (!mData->mDevice)
        return;
    if (index < 0 || index >= kMaxLights) {
        DebugLog("DX Error: SetLight %d out of range, File %s, Line %d", index, __FILE__, __LINE__);
        return;
    }
    if (!light || light->kind < kLightDirectional || light->kind > kLightSpot) {
        mLights[index].reset();
        return;
    }
    mLights[index] = *light;
}

// Succeeds without a device too; the draw calls make their own check and draw nothing then.
bool TDx3dDisplayHandler::Begin3d()
{
    if (!mData->mDevice)
        return true;
    sys::TDrawState& st = mData->mDevice->State();
    st.specular = !mData->mNoSpecularGouraud;
    st.zEnable = true;
    st.zWrite = true;
    // Texture and incoming colour are multiplied, in colour as in alpha: a texel of 0.5 over a
    // colour of 0.5 gives 0.25.
    st.colourOp = sys::TTextureOp::kModulate;
    st.colourArg1 = sys::TTextureArg::kTexture;
    st.colourArg2 = sys::TTextureArg::kCurrent;
    st.alphaOp = sys::TTextureOp::kModulate;
    st.alphaArg1 = sys::TTextureArg::kTexture;
    st.alphaArg2 = sys::TTextureArg::kCurrent;
    st.minFilter = st.magFilter = sys::TFilter::kLinear;
    // Culling returns to this mode at each Begin3d, so a caller that wants another must set it
    // afterwards.
    SetCullMode(kCullCounterClockwise);
    return true;
}

// Nothing is restored: the state set by Begin3d stays in the device for whatever is drawn next.
void TDx3dDisplayHandler::End3d() {}

bool TDx3dDisplayHandler::SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet,
                                     bool childWindow)
{
    // Refused before the base class is called, so an inactive application keeps its present
    // display unless the change is forced.
    if (!DisplayEnvironment().IsApplicationActive() && !force)
        return false;
    const bool result = TDxDisplayHandler::SetDisplay(width, height, fullscreen, force, quiet, childWindow);
    // Without a ready display the defaults below have nowhere to go, so the base result is passed
    // on as it is.
    if (!IsReady())
        return result;
    // From here the camera, ambient and material return to defaults, so callers must set their own
    // again after a display change. The light slots are not touched here.
    SetWorldTransform(IdentityMatrix());
    SetViewTransform(IdentityMatrix());
    // Aspect 0 takes the ratio from the viewport, which is why this follows the base call.
    SetPerspective(kDefaultNear, kDefaultFar, kDefaultFieldOfView, 0.0f);
    SetAmbient({1.0f, 1.0f, 1.0f, 1.0f});
    TMaterial material;
    material.diffuse = {1, 1, 1, 1};
    // With the white ambient set above and no lights, a lit vertex comes out at 0.5 x 1 + 0 = 0.5
    // grey.
    material.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    material.specular = {1, 1, 1, 1};
    material.emissive = {0, 0, 0, 1};
    material.power = 1.0f;
    SetMaterial(material);
    return result;
}

void TDx3dDisplayHandler::SetWorldTransform(const TMatrix& matrix)
{
    if (mData->mDevice)
        mWorld = matrix;
}

void TDx3dDisplayHandler::SetViewTransform(const TMatrix& matrix)
{
    if (mData->mDevice)
        mView = matrix;
}

void TDx3dDisplayHandler::SetProjectionTransform(const TMatrix& matrix)
{
    if (mData->mDevice)
        mProjection = matrix;
}

// Without a device the caller's matrix is left as it was, so it should hold a usable value
// beforehand; the other two getters do the same.
void TDx3dDisplayHandler::GetWorldTransform(TMatrix* matrix)
{
    if (mData->mDevice && matrix)
        *matrix = mWorld;
}

void TDx3dDisplayHandler::GetViewTransform(TMatrix* matrix)
{
    if (mData->mDevice && matrix)
        *matrix = mView;
}

void TDx3dDisplayHandler::GetProjectionTransform(TMatrix* matrix)
{
    if (mData->mDevice && matrix)
        *matrix = mProjection;
}

void TDx3dDisplayHandler::SetLookAt(const TVector3& eye, const TVector3& target, const TVector3& up)
{
    SetViewTransform(LookAtMatrix(eye, target, up));
}

void TDx3dDisplayHandler::SetPerspective(float zNear, float zFar, float fieldOfView, float aspect)
{
    if (!mData->mDevice)
        return;
    // The ratio is height over width, so 640 x 480 gives 0.75. The width test keeps the division
    // from meeting zero.
    if (aspect == 0.0f && mData->mViewport.width != 0)
        aspect = static_cast<float>(mData->mViewport.height) / static_cast<float>(mData->mViewport.width);
    SetProjectionTransform(PerspectiveMatrix(zNear, zFar, fieldOfView, aspect));
}

// The viewport size is read at the time of the call, so a later viewport change needs a new call.
// The device check is left to SetProjectionTransform.
void TDx3dDisplayHandler::SetOrtho(float zNear, float zFar)
{
    SetProjectionTransform(OrthoMatrix(static_cast<float>(mData->mViewport.width),
                                       static_cast<float>(mData->mViewport.height), zNear, zFar));
}

// A kind other than the two windings turns culling off. DrawClipped reads the mode for each
// triangle.
void TDx3dDisplayHandler::SetCullMode(int kind)
{
    if (!mData->mDevice)
        return;
    mData->mDevice->State().cullMode = kind == kCullClockwise          ? sys::TCullMode::kClockwise
                                       : kind == kCullCounterClockwise ? sys::TCullMode::kCounterClockwise
                                                                       : sys::TCullMode::kNone;
}

void TDx3dDisplayHandler::SetAmbient(const TColor& color)
{
    if (mData->mDevice)
        mData->mDevice->State().ambient = PackColor(color);
}

// Reads packed vertices in the fixed order position, normal, diffuse, specular, texture
// coordinates. The caller must have checked the device. Bad input returns false before the output
// is touched: no position, an unknown flag, null data, or a count that is not positive or is too
// large.
bool TDx3dDisplayHandler::ProcessVertices(const TVertexData& data, std::vector<TClipVertex>* out)
{
    const uint32_t format = data.format;
    const uint32_t known = kVertexPosition | kVertexNormal | kVertexDiffuse | kVertexSpecular | kVertexTexture1;
    if ((format & kVertexPosition) == 0 || (format & ~known) != 0 || !data.vertices || data.count <= 0 ||
        data.count > sys::kMaxPrimitiveVertices)
        return false;
    // Position, normal and texture coordinates make 12 + 12 + 8 = 32 bytes; a flag that disagrees
    // with the caller's layout would shift everything after it.
    const size_t stride = 12 + ((format & kVertexNormal) ? 12 : 0) + ((format & kVertexDiffuse) ? 4 : 0) +
                          ((format & kVertexSpecular) ? 4 : 0) + ((format & kVertexTexture1) ? 8 : 0);
    const sys::TDrawState& st = mData->mDevice->State();
    // A vertex without a normal cannot be lit and shows its own diffuse colour, or white if it has
    // none. Lit vertices take their colour from material and lights instead.
    const bool lit = (format & kVertexNormal) && st.lighting;
    const TMatrix viewProjection = MultiplyMatrix(mView, mProjection);
    const TColor globalAmbient = Unpack(st.ambient);
    auto* bytes = static_cast<const unsigned char*>(data.vertices);

    out->resize(static_cast<size_t>(data.count));
    for (int i = 0; i < data.count; ++i) {
        const unsigned char* at = bytes + stride * static_cast<size_t>(i);
        // Copies the bytes because the caller's data need not be aligned for floats, and moves on
        // to the next field.
        auto readFloat = [&at]() {
            float f;
            std::memcpy(&f, at, 4);
            at += 4;
            return f;
        };
        // Braces guarantee left-to-right evaluation, which the three reads need to land in x, y
        // and z.
        TVector3 position{readFloat(), readFloat(), readFloat()};
        TVector3 normal;
        if (format & kVertexNormal)
            normal = {readFloat(), readFloat(), readFloat()};
        TColor diffuse{1, 1, 1, 1};
        if (format & kVertexDiffuse) {
            uint32_t packed;
            std::memcpy(&packed, at, 4);
            diffuse = Unpack(packed);
            at += 4;
        }
        // Specular is not used, but its four bytes must be stepped over or u would be read from
        // them.
        if (format & kVertexSpecular)
            at += 4;
        TClipVertex& v = (*out)[static_cast<size_t>(i)];
        if (format & kVertexTexture1) {
            v.u = readFloat();
            v.v = readFloat();
        }

        // The world position is worked out apart from view and projection because the lights are
        // placed in world space.
        float world[4];
        TransformPoint(mWorld, position, 1.0f, world);
        float clip[4];
        TransformPoint(viewProjection, {world[0], world[1], world[2]}, world[3], clip);
        v.x = clip[0];
        v.y = clip[1];
        v.z = clip[2];
        v.w = clip[3];
        if (!lit) {
            v.colour = diffuse;
            continue;
        }
        const TVector3 p{world[0], world[1], world[2]};
        // Normalized after the transform: a world matrix that scales by 2 would otherwise double
        // the diffuse light.
        const TVector3 n = Normalize(TransformNormal(mWorld, normal));
        TColor colour = Add(mMaterial.emissive, Mul(mMaterial.ambient, globalAmbient));
        for (const std::optional<TLight>& light : mLights) {
            if (!light)
                continue;
            TVector3 toLight;
            float attenuation = 1.0f;
            if (light->kind == kLightDirectional) {
                toLight = Normalize(light->direction * -1.0f);
            } else {
                const TVector3 d = light->position - p;
                const float distance = std::sqrt(Dot(d, d));
                // A range of 0 or less means no limit.
                if (light->range > 0 && distance > light->range)
                    continue;
                // A vertex exactly at the light has no direction to it; the zero vector avoids the
                // division and leaves the diffuse part at 0.
                toLight = distance > 0 ? d * (1.0f / distance) : TVector3{};
                // With factors 1, 0.5 and 0 at distance 2 this is 2, so half the light arrives. A
                // sum that is not positive leaves the light at full strength.
                const float denominator =
                    light->attenuation0 + light->attenuation1 * distance + light->attenuation2 * distance * distance;
                attenuation = denominator > 0 ? 1.0f / denominator : 1.0f;
                if (light->kind == kLightSpot) {
                    const float cosAngle = Dot(Normalize(light->direction), toLight * -1.0f);
                    // The cones are full angles, hence the halves: an outer cone of 60 degrees
                    // reaches 30 degrees from the axis.
                    const float outer = std::cos(light->outerCone * 0.5f);
                    const float inner = std::cos(light->innerCone * 0.5f);
                    if (cosAngle <= outer)
                        continue;
                    // Between the cones the light fades: with cosines 0.8 outer and 0.9 inner, an
                    // angle whose cosine is 0.85 gets half.
                    if (cosAngle < inner && inner > outer)
                        attenuation *= (cosAngle - outer) / (inner - outer);  // falloff 1.0: linear
                }
            }
            // Clamped at 0 so that a light behind the surface does not darken it. The light's
            // ambient part ignores the normal but is weakened by distance and cone like the rest.
            const float lambert = std::max(0.0f, Dot(n, toLight));
            colour = Add(colour, Scale(Add(Mul(light->ambient, mMaterial.ambient),
                                           Scale(Mul(light->diffuse, mMaterial.diffuse), lambert)),
                                       attenuation));
        }
        // The sums above have added up alpha as well, for example emissive 1 + ambient 1 = 2 with
        // the default material, so it is replaced by the material's own.
        colour.a = mMaterial.diffuse.a;
        v.colour = colour;
    }
    return true;
}

// Expects the caller to have checked device and render target. Both are used here without a test.
void TDx3dDisplayHandler::DrawClipped(const TClipVertex& a, const TClipVertex& b, const TClipVertex& c)
{
    // Cut at the near plane (z = 0 in clip space); the far sides are cut by the viewport.
    TClipVertex in[3] = {a, b, c};
    TClipVertex poly[kMaxClippedVertices];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const TClipVertex& p = in[i];
        const TClipVertex& q = in[(i + 1) % 3];
        const bool pIn = p.z >= 0;
        const bool qIn = q.z >= 0;
        if (pIn)
            poly[count++] = p;
        // The edge crosses the plane, so the two z values differ in sign and the divisor is not 0.
        // From z = 1 to z = -3, t is 0.25.
        if (pIn != qIn) {
            const float t = p.z / (p.z - q.z);
            auto lerp = [t](float x, float y) { return x + (y - x) * t; };
            TClipVertex r;
            r.x = lerp(p.x, q.x);
            r.y = lerp(p.y, q.y);
            r.z = lerp(p.z, q.z);
            r.w = lerp(p.w, q.w);
            r.colour = {lerp(p.colour.r, q.colour.r), lerp(p.colour.g, q.colour.g), lerp(p.colour.b, q.colour.b),
                        lerp(p.colour.a, q.colour.a)};
            r.u = lerp(p.u, q.u);
            r.v = lerp(p.v, q.v);
            poly[count++] = r;
        }
    }
    // With all corners behind the plane nothing is left. One corner in front leaves a triangle,
    // two leave a quadrilateral.
    if (count < 3)
        return;

    sys::TSoftDevice& device = *mData->mDevice;
    const sys::TDeviceViewport vp = device.GetViewport();
    sys::TVertex2d screen[kMaxClippedVertices];
    for (int i = 0; i < count; ++i) {
        const TClipVertex& v = poly[i];
        // Written as a negation so that NaN fails too; one such corner drops the whole triangle
        // before the division.
        if (!(v.w > 0.0f))
            return;
        const float rhw = 1.0f / v.w;
        sys::TVertex2d& s = screen[i];
        // Maps -1..1 to the viewport: at x 0 and width 640, -1 becomes 0, 0 becomes 320 and 1
        // becomes 640. The y line is flipped because clip space points up.
        s.x = vp.x + (v.x * rhw + 1.0f) * 0.5f * vp.width;
        s.y = vp.y + (1.0f - v.y * rhw) * 0.5f * vp.height;
        s.z = vp.minZ + v.z * rhw * (vp.maxZ - vp.minZ);
        s.rhw = rhw;
        s.diffuse = PackColor(v.colour);
        s.u = v.u;
        s.v = v.v;
    }
    const sys::TIntRect clip{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.x + vp.width),
                             static_cast<int>(vp.y + vp.height)};
    const sys::TSurfacePtr target = device.GetRenderTarget();
    const sys::TSurfacePtr texture = device.GetTexture();
    const sys::TDrawState& st = device.State();
    // Screen y grows downwards, so a positive area is a clockwise triangle on the screen.
    const float area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
                       (screen[2].x - screen[0].x) * (screen[1].y - screen[0].y);
    // The first three corners decide for the whole cut polygon, which is flat and convex. Corners
    // (0,0), (10,0), (0,10) give +100, clockwise, and survive counter-clockwise culling.
    if ((st.cullMode == sys::TCullMode::kCounterClockwise && area < 0) ||
        (st.cullMode == sys::TCullMode::kClockwise && area > 0))
        return;
    // Placed after the culling test so that a dropped triangle does not cause this call.
    if (st.zEnable || st.zWrite)
        mData->mDxContext->SettleDepth();
    // Fans out from corner 0: four corners give (0,1,2) and (0,2,3), which keep the same winding.
    for (int i = 1; i + 1 < count; ++i)
        sys::RasterTriangleDepth(*target, target->Attached().get(), clip, texture.get(), st, screen[0], screen[i],
                                 screen[i + 1]);
}

// Count is the number of indices when there are any, else of vertices. An index past the vertices
// drops just the triangles that use it.
void TDx3dDisplayHandler::DrawTriangles(int kind, const std::vector<TClipVertex>& vertices, const uint16_t* indices,
                                        int count)
{
    auto at = [&](int i) -> const TClipVertex* {
        const size_t index = indices ? indices[i] : static_cast<size_t>(i);
        return index < vertices.size() ? &vertices[index] : nullptr;
    };
    auto triangle = [&](int i, int j, int k) {
        const TClipVertex* a = at(i);
        const TClipVertex* b = at(j);
        const TClipVertex* c = at(k);
        if (a && b && c)
            DrawClipped(*a, *b, *c);
    };
    switch (kind) {
    case kPrimitiveTriangleList:
        // Leftover corners are ignored: 7 give two triangles.
        for (int i = 0; i + 2 < count; i += 3)
            triangle(i, i + 1, i + 2);
        break;
    case kPrimitiveTriangleStrip:
        // Odd triangles swap their first two corners, or culling would remove every other one:
        // four vertices give (0,1,2) and (2,1,3).
        for (int i = 0; i + 2 < count; ++i)
            (i % 2 == 0) ? triangle(i, i + 1, i + 2) : triangle(i + 1, i, i + 2);
        break;
    case kPrimitiveTriangleFan:
        for (int i = 1; i + 1 < count; ++i)
            triangle(0, i, i + 1);
        break;
    default:
        DebugLog("DX Error: primitive kind %d is not drawn in 3D, File %s, Line %d", kind, __FILE__, __LINE__);
        break;
    }
}

void TDx3dDisplayHandler::DrawPrimitive(int kind, const TVertexData& vertices)
{
    // Vertices already in screen space need no transform or near-plane cut, so the 2D base class
    // draws them.
    if (vertices.format == kPretransformedVertexFormat) {
        TDxDisplayHandler::DrawPrimitive(kind, vertices);
        return;
    }
    sys::TSoftDevice* device = mData->mDevice;
    // The steps below use device and target unchecked, so this test must come first. A lost target
    // skips the draw silently.
    if (!device || !device->InScene() || !device->GetRenderTarget() || device->GetRenderTarget()->IsLost())
        return;
    std::vector<TClipVertex> processed;
    if (!ProcessVertices(vertices, &processed))
        return;
    DrawTriangles(kind, processed, nullptr, vertices.count);
}

void TDx3dDisplayHandler::DrawIndexedPrimitive(int kind, const TVertexData& vertices, const uint16_t* indices,
                                               int indexCount)
{
    sys::TSoftDevice* device = mData->mDevice;
    if (!device || !device->InScene() || !indices || indexCount <= 0 || !device->GetRenderTarget() ||
        device->GetRenderTarget()->IsLost())
        return;
    // The vertices are transformed once each, however many indices share them; those no index
    // names are transformed too.
    std::vector<TClipVertex> processed;
    if (!ProcessVertices(vertices, &processed))
        return;
    DrawTriangles(kind, processed, indices, indexCount);
}
