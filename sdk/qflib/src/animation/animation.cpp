// Animated textures: the XML description, the source image, and the frame copied into the
// texture's own surface before it is drawn.
#include "animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "debug.h"
#include "platform/display/displayenv.h"
#include "saturate.h"
#include "xml.h"

namespace {

constexpr int kDefaultFrameDelayMs = 60;  // the default script's pause between frames
// Two such values add up to at most 2^25, so sums like x + w in PrepareFrame stay far inside an
// int. Up to 2^24 a float also holds every integer exactly.
constexpr double kMaxCoordinate = 1 << 24;  // scaled coordinates are held to this, either sign

// The leading integer of the text as atoi reads it; 0 when there is none.
int ReadInt(const TString& text)
{
    // strtol holds an overflowing number to the range of long, which may be wider than int, hence
    // the second narrowing. "12px" reads as 12.
    return SaturateCast<int>(std::strtol(text.CStr(), nullptr, 10));
}

// The leading number of the text as atof reads it; 0 when there is none or it is not finite
// (an infinity or NaN would reach integer conversions and the rasteriser).
double ReadNumber(const TString& text)
{
    const double value = std::strtod(text.CStr(), nullptr);
    // The test is made on the float, since callers narrow the result: 1e300 is finite as a double
    // but not as a float, so it reads as 0.
    return std::isfinite(static_cast<float>(value)) ? value : 0.0;
}

// Up to count numbers of a blank-separated list into out; returns how many were read.
// Irregular spacing is accepted; the first text that is not a number ends the list.
int ReadNumberList(const TString& text, float* out, int count)
{
    const char* cursor = text.CStr();
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        const double value = std::strtod(cursor, &end);
        // strtod leaves end at cursor when it converts nothing, which covers the end of the text
        // as well as a stray word: "1 0 x 5" yields 1 and 0 and stops. Entries of out that were
        // not reached keep what the caller put there.
        if (end == cursor)
            break;
        const float narrowed = static_cast<float>(value);
        // A value that is not finite still takes its place in the list as 0, so the values after
        // it do not shift.
        out[read++] = std::isfinite(narrowed) ? narrowed : 0.0f;
        cursor = end;
    }
    return read;
}

// The integer times the scale, truncated; held to kMaxCoordinate so the product stays an int.
int Scaled(const TString& text, float scale)
{
    // The int is exact in a double, and truncation goes toward zero: at scale 0.5, "7" becomes 3
    // and "-7" becomes -3.
    const double value = static_cast<double>(ReadInt(text)) * scale;
    return SaturateCast<int>(std::clamp(value, -kMaxCoordinate, kMaxCoordinate));
}

// The first element of that name in the tree, depth first in document order.
TXmlNode* FindElement(TXmlNode* node, const TString& name)
{
    // The position of this walk is kept in the node itself, so the children are gathered first and
    // the recursion works from a finished list. The node passed in is not tested for the name.
    node->BeginChildren();
    TString childName;
    TXmlNode* child = nullptr;
    std::vector<TXmlNode*> children;
    while (node->NextChild(&childName, &child))
        children.push_back(child);
    for (TXmlNode* c : children) {
        if (c->GetName() == name)
            return c;
        if (TXmlNode* found = FindElement(c, name))
            return found;
    }
    return nullptr;
}

// The children of node with that name, in document order.
std::vector<TXmlNode*> ChildrenNamed(TXmlNode* node, const TString& name)
{
    // Direct children only, unlike FindElement. The walk is restarted with BeginChildren because
    // an earlier one may have left the node's position anywhere.
    std::vector<TXmlNode*> out;
    node->BeginChildren();
    TString childName;
    TXmlNode* child = nullptr;
    while (node->NextChild(&childName, &child)) {
        if (childName == name)
            out.push_back(child);
    }
    return out;
}

// The path up to and including its last '/' or '\', empty when it has none.
TString FolderOf(const TString& path)
{
    const char* text = path.CStr();
    const char* slash = std::strrchr(text, '/');
    const char* backslash = std::strrchr(text, '\\');
    const char* last = std::max(slash, backslash);
    // The + 1 keeps the separator, so a file name can be appended directly: "anim/walk.xml" gives
    // "anim/".
    return last ? TString(text, static_cast<int>(last - text) + 1) : TString();
}

} // namespace

// The script only defines DoAnim; the player appends the call. Frame numbers in it count from 1,
// so three frames give "frames{1,2,3};" after the delay line. With no frames that line is left
// out.
TString DefaultAnimationScript(int frameCount)
{
    TString script("function DoAnim()\n");
    script += TString::FormatString("    delay(%d);\n", kDefaultFrameDelayMs);
    if (frameCount > 0) {
        script += TString("    frames{");
        for (int i = 1; i <= frameCount; ++i)
            script += TString::FormatString(i == 1 ? "%d" : ",%d", i);
        script += TString("};\n");
    }
    script += TString("end\n");
    return script;
}

// The image and mask overrides are part of the key, so one description drawn with two different
// images makes two assets.
TString TAnimatedTexture::Key(const TString& path, const TString& image, const TString& mask)
{
    return path + ':' + image + ':' + mask;
}

// Callers asking for the same key share one object, including its current frame and its surface.
// Whoever draws it therefore has to call SetFrame first, as the animation player does. The
// registry holds a weak reference only, so the animation lasts as long as some caller keeps the
// result.
std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(const TString& path, const TString& image,
                                                        const TString& mask)
{
    const TString key = Key(path, image, mask);
    if (std::shared_ptr<TAnimatedTexture> found = GetAssetRegistry()->FindAs<TAnimatedTexture>(key))
        return found;
    auto animation = std::make_shared<TAnimatedTexture>(path);
    // A failed load needs no unregistering: the entry is weak and expires when the local pointer
    // goes, so the next request for the key loads afresh.
    GetAssetRegistry()->Register(key, animation);
    if (!animation->LoadXml(image, mask) || !animation->LoadTextures())
        return nullptr;
    return animation;
}

TAnimatedTexture::TAnimatedTexture(const TString& path) : mAnim(std::make_unique<TAnimatedTextureData>())
{
    mAnim->path = path;
}

TAnimatedTexture::~TAnimatedTexture() = default;

bool TAnimatedTexture::IsKindOf(TAssetClassId id) const
{
    return id == ClassId() || TAsset::IsKindOf(id);
}

// Restored surfaces need their pixels again. A blittedFrame of -1 matches no frame, so the next
// PrepareFrame copies from the source even when the current frame has not changed.
void TAnimatedTexture::Restore()
{
    mAnim->blittedFrame = -1;
    TTexture::Restore();
}

// Fails only when the file is not found or has no sequence. A missing img or framelist is logged
// and loading goes on, with the affected fields left at their defaults.
bool TAnimatedTexture::LoadXml(const TString& image, const TString& mask)
{
    TAnimatedTextureData& a = *mAnim;
    const TString file = DisplayEnvironment().FindFile(a.path.CStr());
    if (file.IsEmpty()) {
        DebugLog("Animation %s cannot be read (missing?)", a.path.CStr());
        return false;
    }
    TXmlNode document;
    document.ParseFile(file.CStr());
    TXmlNode* sequence = FindElement(&document, "sequence");
    if (!sequence) {
        DebugLog("Animation %s does not contain a sequence node", a.path.CStr());
        return false;
    }

    a.sequenceName = sequence->GetAttribute("name");
    a.source = sequence->GetAttribute("source");
    // A missing scale keeps the default; text that is not a number reads as 0 and is replaced by 1
    // below. This has to be settled before the img and frame values, which are multiplied by it.
    const TString scale = sequence->GetAttribute("scale");
    if (!scale.IsEmpty())
        a.scale = static_cast<float>(ReadNumber(scale));
    // A scale that is not positive would make every frame empty and divide drawing by zero.
    if (!(a.scale > 0.0f))
        a.scale = 1.0f;

    if (TXmlNode* img = sequence->FindChild("img")) {
        // regx stands for the pair: without it regy is not looked at, and with it a missing regy
        // reads as 0.
        if (!img->GetAttribute("regx").IsEmpty()) {
            a.imageRegX = ReadInt(img->GetAttribute("regx"));
            a.imageRegY = ReadInt(img->GetAttribute("regy"));
        }
        // DrawSprite looks at the first of these values: while it equals kNoTransform, the
        // transforms of the frames are not used.
        ReadNumberList(img->GetAttribute("xform"), a.imageTransform, TAnimatedTextureData::kImageTransformValues);
        a.imageWidth = Scaled(img->GetAttribute("w"), a.scale);
        a.imageHeight = Scaled(img->GetAttribute("h"), a.scale);
        a.folder = FolderOf(a.path);
        a.imageName = img->GetAttribute("name");
        a.maskName = img->GetAttribute("mask");
        // Names passed by the caller win over those in the XML, and LoadTextures looks for them in
        // the same folder as the description.
        if (!image.IsEmpty())
            a.imageName = image;
        if (!mask.IsEmpty())
            a.maskName = mask;
    } else {
        DebugLog("Animation %s does not contain an img node", a.path.CStr());
    }

    if (TXmlNode* framelist = sequence->FindChild("framelist")) {
        const std::vector<TXmlNode*> frames = ChildrenNamed(framelist, "frame");
        if (frames.empty())
            DebugLog("Animation %s does not contain any frames!", a.path.CStr());
        // Sized once before the loop, so the reference f stays valid while it runs. frameCount
        // must equal the size of this vector, because the index checks of the other methods
        // compare with frameCount.
        a.frames.resize(frames.size());
        a.frameCount = static_cast<int>(frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            TXmlNode* node = frames[i];
            TAnimationFrame& f = a.frames[i];
            f.x = Scaled(node->GetAttribute("x"), a.scale);
            f.y = Scaled(node->GetAttribute("y"), a.scale);
            f.w = Scaled(node->GetAttribute("w"), a.scale);
            f.h = Scaled(node->GetAttribute("h"), a.scale);
            // Unset values follow the previous frame (its point is already scaled).
            if (i > 0) {
                f.regX = a.frames[i - 1].regX;
                f.regY = a.frames[i - 1].regY;
                std::copy(std::begin(a.frames[i - 1].transform), std::end(a.frames[i - 1].transform), f.transform);
            }
            // A frame that gives regx replaces both coordinates, so an absent regy becomes 0 here
            // and does not follow the previous frame.
            if (!node->GetAttribute("regx").IsEmpty()) {
                f.regX = Scaled(node->GetAttribute("regx"), a.scale);
                f.regY = Scaled(node->GetAttribute("regy"), a.scale);
            }
            const TString xform = node->GetAttribute("xform");
            if (!xform.IsEmpty()) {
                // Values the list leaves out are those of the identity.
                const float identity[TAnimationFrame::kTransformValues] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
                std::copy(std::begin(identity), std::end(identity), f.transform);
                // Without the reset above, left-out values would come from the previous frame. The
                // list "2 0 0" gives {2, 0, 0, 1, 0, 0}.
                ReadNumberList(xform, f.transform, TAnimationFrame::kTransformValues);
            }
            // The largest width and height set the size of the surface and may come from different
            // frames: 40x10 and 20x30 give a surface of 40x30.
            a.maxWidth = std::max(a.maxWidth, f.w);
            a.maxHeight = std::max(a.maxHeight, f.h);
            for (TXmlNode* anchor : ChildrenNamed(node, "anchor"))
                f.anchors.push_back(
                    {anchor->GetAttribute("name"), ReadInt(anchor->GetAttribute("x")), ReadInt(anchor->GetAttribute("y"))});
        }
    } else {
        DebugLog("Animation %s does not contain a framelist node", a.path.CStr());
    }

    // Comes after the frames because the default script lists them by count.
    if (TXmlNode* script = sequence->FindChild("script"))
        a.script = script->GetText();
    else
        a.script = DefaultAnimationScript(a.frameCount);
    return true;
}

// Needs the names and the maximum sizes that LoadXml fills in. True means that both the source
// image and the surface to copy into exist.
bool TAnimatedTexture::LoadTextures()
{
    TAnimatedTextureData& a = *mAnim;
    if (a.maskName.IsEmpty()) {
        const TString name = a.folder + a.imageName + TString("?slow,alpha");
        DebugLog("TAnimatedTexture::LoadTextures: %s", name.CStr());
        a.sourceTexture = TTexture::GetSimple(name);
    } else {
        const TString name = a.folder + a.imageName + TString("?slow,simple");
        DebugLog("TAnimatedTexture::LoadTextures: %s", name.CStr());
        a.sourceTexture = TTexture::GetMasked(name, a.folder + a.maskName, 0);
    }
    // Stays false when there is no mData to hold a surface. Both problems are logged before the
    // function returns, so one failed load can report the two of them.
    bool created = false;
    if (mData) {
        mData->mFlags |= kTextureAlpha;
        created = mData->CreateSurface(a.maxWidth, a.maxHeight);
    }
    if (!created)
        DebugLog("ERROR: Unable to create destination texture for animation %s!", a.path.CStr());
    if (!a.sourceTexture) {
        DebugLog("ERROR: Unable to load image %s for animation %s!", a.imageName.CStr(), a.path.CStr());
        return false;
    }
    return created;
}

// Accepts -1 for "no frame", after which nothing is drawn; other indices out of range leave the
// current frame alone. No pixels are copied here: that waits for the next draw, so changing frames
// repeatedly in between costs nothing.
void TAnimatedTexture::SetFrame(int index)
{
    if (index < -1 || index >= mAnim->frameCount)
        return;
    mAnim->currentFrame = index;
}

// Either pointer may be null. When the frame or the name is not found, x and y are not written; of
// several anchors with one name, the first in the XML counts.
bool TAnimatedTexture::GetFrameAnchor(int frame, const TString& name, int* x, int* y) const
{
    if (frame < 0 || frame >= mAnim->frameCount)
        return false;
    for (const TAnimationAnchor& anchor : mAnim->frames[static_cast<size_t>(frame)].anchors) {
        if (anchor.name != name)
            continue;
        if (x)
            *x = anchor.x;
        if (y)
            *y = anchor.y;
        return true;
    }
    return false;
}

bool TAnimatedTexture::GetAnchor(const TString& name, int* x, int* y) const
{
    return GetFrameAnchor(mAnim->currentFrame, name, x, y);
}

// Unlike GetFrameAnchor this writes its outputs for a bad frame too, as 0.
void TAnimatedTexture::GetRegistrationPoint(int frame, int* x, int* y) const
{
    const bool inRange = frame >= 0 && frame < mAnim->frameCount;
    const TAnimationFrame* f = inRange ? &mAnim->frames[static_cast<size_t>(frame)] : nullptr;
    if (x)
        *x = f ? f->regX : 0;
    if (y)
        *y = f ? f->regY : 0;
}

// Takes scaled pixels, the unit in which the points are stored. The next DrawSprite uses the new
// point without a new copy, and it applies for everyone sharing this animation.
void TAnimatedTexture::SetRegistrationPoint(int frame, int x, int y)
{
    if (frame < 0 || frame >= mAnim->frameCount)
        return;
    mAnim->frames[static_cast<size_t>(frame)].regX = x;
    mAnim->frames[static_cast<size_t>(frame)].regY = y;
}

// The rectangle is relative to the registration point: a 40x30 frame with its point at 10,5 gives
// {-10, -5, 30, 25}.
TRect TAnimatedTexture::GetFrameRect(int frame) const
{
    if (frame < 0 || frame >= mAnim->frameCount)
        return TRect{0, 0, 0, 0};
    const TAnimationFrame& f = mAnim->frames[static_cast<size_t>(frame)];
    return TRect{-f.regX, -f.regY, f.w - f.regX, f.h - f.regY};
}

TRect TAnimatedTexture::GetBoundingRect() const
{
    TRect bounds{0, 0, 0, 0};
    for (int i = 0; i < mAnim->frameCount; ++i) {
        const TRect r = GetFrameRect(i);
        // The first frame replaces the zero rectangle; otherwise the union would include the
        // origin even when no frame reaches it. Without frames the result stays empty.
        if (i == 0) {
            bounds = r;
            continue;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

// Brings the surface up to date with the current frame; the drawing methods call it first and give
// up when it returns false, which means there is no frame to show. blittedFrame records which
// frame the surface holds, so repeated draws of one frame copy once.
bool TAnimatedTexture::PrepareFrame()
{
    TAnimatedTextureData& a = *mAnim;
    const int current = a.currentFrame;
    if (current < 0 || current >= a.frameCount)
        return false;
    if (current == a.blittedFrame)
        return true;
    const TAnimationFrame& f = a.frames[static_cast<size_t>(current)];
    const TAnimationFrame* blitted = a.blittedFrame >= 0 && a.blittedFrame < a.frameCount
                                         ? &a.frames[static_cast<size_t>(a.blittedFrame)]
                                         : nullptr;
    // Frames that show the same part of the source share the copy.
    const bool sameSource = blitted && blitted->x == f.x && blitted->y == f.y && blitted->w == f.w && blitted->h == f.h;
    if (!sameSource && a.sourceTexture) {
        // A frame that fills the surface from inside the image overwrites every pixel anyway.
        const bool fillsSurface = f.w == a.maxWidth && f.h == a.maxHeight && f.x >= 0 && f.y >= 0 &&
                                  f.x + f.w <= a.sourceTexture->GetWidth() && f.y + f.h <= a.sourceTexture->GetHeight();
        // Without this, pixels of the previous frame would show around a smaller one, or where the
        // source rectangle reaches outside the image.
        if (!fillsSurface)
            Clear();
        const TRect source{f.x, f.y, f.x + f.w, f.y + f.h};
        // DrawFast takes its target as a shared pointer, so an animation must be owned by one
        // before it is drawn, as Get arranges.
        const std::shared_ptr<TTexture> self = std::static_pointer_cast<TTexture>(GetSharedSelf());
        // Smaller frames are centred: one 20 wide on a surface 40 wide starts at 10. DrawSprite
        // adds the same offset to the registration point, so the two formulas must stay alike.
        a.sourceTexture->DrawFast((a.maxWidth - f.w) / 2, (a.maxHeight - f.h) / 2, &source, self);
    }
    // Also set when the copy was skipped for an equal source, so the quick test above succeeds
    // next time.
    a.blittedFrame = current;
    return true;
}

bool TAnimatedTexture::CheckIn2dForSprite() const
{
    if (DisplayEnvironment().IsIn2d())
        return true;
    ASSERT(!"Attempt to call TTexture::DrawSprite outside of Begin2d/End2d");
    return false;
}

void TAnimatedTexture::DrawSprite(const TVector2* position, float alpha, float scale, float rotation,
                                  const TVector2* anchor, int flip)
{
    if (!PrepareFrame() || !position || !mData || !CheckIn2dForSprite())
        return;
    const TAnimatedTextureData& a = *mAnim;
    const TAnimationFrame& f = a.frames[static_cast<size_t>(a.currentFrame)];
    // Undoes the scale applied on loading: with a.scale 2, a requested scale of 1 draws the
    // enlarged frame at 0.5.
    const float drawScale = scale / a.scale;
    TVector2 registration;
    if (anchor) {
        registration = *anchor;
    } else {
        // Turns the point from frame to surface coordinates: 5 in a frame 20 wide on a surface 40
        // wide becomes 15. An anchor from the caller is used as given, without this offset.
        registration.x = static_cast<float>(f.regX + (a.maxWidth - f.w) / 2);
        registration.y = static_cast<float>(f.regY + (a.maxHeight - f.h) / 2);
    }
    if (a.imageTransform[0] == TAnimatedTextureData::kNoTransform) {
        mData->DrawSprite(*position, alpha, drawScale, rotation, &registration, flip, nullptr);
        return;
    }
    TMatrix2 matrix;
    // The first four values fill the matrix row by row; the last two are the translation.
    matrix.m[0][0] = f.transform[0];
    matrix.m[0][1] = f.transform[1];
    matrix.m[1][0] = f.transform[2];
    matrix.m[1][1] = f.transform[3];
    // The translation part moves the drawing position, in drawn pixels.
    const TVector2 moved{position->x + f.transform[4] * drawScale, position->y + f.transform[5] * drawScale};
    // With drawScale 0.5, a translation of 6 has moved the position by 3.
    mData->DrawSprite(moved, alpha, drawScale, rotation, &registration, flip, &matrix);
}

void TAnimatedTexture::DrawSprite(TVector2 position, float alpha, float scale, float rotation, int flip)
{
    // The null anchor selects the frame's own registration point.
    DrawSprite(&position, alpha, scale, rotation, nullptr, flip);
}

// Position, scale and source refer to the whole surface, so a smaller frame appears centred in it,
// and the scale of the XML is not divided out as in DrawSprite.
void TAnimatedTexture::Draw(float x, float y, float alpha, float scale, const TRect* source)
{
    if (!PrepareFrame())
        return;
    TTexture::Draw(x, y, alpha, scale, source);
}

void TAnimatedTexture::DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target)
{
    if (!PrepareFrame())
        return;
    TTexture::DrawFast(x, y, source, target);
}
