// The animation player: an animation's script in a state of its own, timed on the player's
// clock from the per-frame task list, with child animations and layers drawn over it.
#include "animation.h"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "core/script/builtinchunks.h"
#include "debug.h"
#include "lauxlib.h"
#include "lua.h"
#include "enginehub.h"
#include "script.h"
#include "scriptbinding.h"
#include "task.h"

namespace {

constexpr const char* kLibraryChunkName = "ganimationscript";

TTaskList* gTaskListOverride = nullptr;
// Starts at 1 because SpawnChild returns 0 for a child it refuses. One counter serves all players,
// so ids do not repeat between them.
std::atomic<int> gNextChildId{1};

// With neither an override nor a hub the script joins no list, and no per-frame step resumes it.
void AddScriptTask(TTask* task)
{
    if (gTaskListOverride)
        gTaskListOverride->Add(task);
    else if (TEngineHub* platform = GetHub())
        platform->AddTask(task);
}

void RemoveScriptTask(TTask* task)
{
    if (gTaskListOverride)
        gTaskListOverride->Remove(task);
    else if (TEngineHub* platform = GetHub())
        platform->RemoveTask(task);
}

} // namespace

// The list is not owned, and null returns to the hub. Adding and removing both look at the current
// setting, so it should not change while a player has a script: the removal would go to a
// different list from the one that holds it.
void SetAnimationTaskList(TTaskList* list)
{
    gTaskListOverride = list;
}

// A player's script state. It may be retired from inside its own run (the script calls Done);
// deleting it then would close the state under the running coroutine, so it deletes itself
// once the run is over.
class TAnimationScript : public TScript {
public:
    // Marks a stretch of code that runs the script's coroutine.
    class TRun {
    public:
        // Runs may nest, inside each other or inside Step, so this is a count and not a flag. A
        // copied TRun would lower the count twice, hence no copying.
        explicit TRun(TAnimationScript* script) : mScript(script) { ++mScript->mRunDepth; }
        // May delete the script, so nothing may use it after the outermost TRun ends.
        ~TRun() { mScript->EndRun(); }
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;

    private:
        TAnimationScript* mScript;
    };

    bool Step() override
    {
        ++mRunDepth;
        TScript::Step();
        // The script can have been retired by its own code during the step. After the deletion no
        // member may be touched, so the result is a constant.
        if (--mRunDepth == 0 && mDeleteAfterRun) {
            delete this;
            return false;
        }
        return true;
    }
    // Deletes the script now, or when its running coroutine returns control.
    void Delete()
    {
        // A depth of 0 means that no run of this state is on the call stack, so closing it now
        // pulls nothing away from under Lua.
        if (mRunDepth == 0) {
            delete this;
            return;
        }
        mDeleteAfterRun = true;
    }

private:
    void EndRun()
    {
        if (--mRunDepth == 0 && mDeleteAfterRun)
            delete this;
    }

    int mRunDepth = 0;
    bool mDeleteAfterRun = false;
};

namespace {

// Layers drawn over a player, with the assets their script keeps alive by name.
class TLayerInfo : public TAssetMap {
public:
    // Grows the arrays to hold the layer (new layers: no animation, frame 0, alpha 1).
    void Grow(int layer)
    {
        // Takes an index, not a count: layer 3 needs 4 entries. The layer must not be negative;
        // callers check that. The three arrays grow together and keep equal lengths, which is why
        // Has looks at one of them.
        const size_t size = static_cast<size_t>(layer) + 1;
        if (mLayers.size() >= size)
            return;
        mLayers.resize(size);
        mFrames.resize(size, 0);
        mAlphas.resize(size, 1.0f);
    }
    bool Has(int layer) const { return layer >= 0 && static_cast<size_t>(layer) < mLayers.size(); }

    std::vector<std::shared_ptr<TAnimatedTexture>> mLayers;
    std::vector<int> mFrames;
    std::vector<float> mAlphas;
};

// A spawned player and its offset from the parent's drawing position. Erasing the entry destroys
// the player and, through its destructor, its script.
struct TChild {
    float x = 0.0f;
    float y = 0.0f;
    int id = 0;
    std::unique_ptr<TAnimationPlayer> player;
};

} // namespace

// At most two script states exist here: the one in use, and a retired one that may still be on the
// call stack because it asked for its own end.
struct TAnimationPlayerData {
    int currentFrame = 0;
    std::shared_ptr<TAnimatedTexture> texture;
    TClock* clock = nullptr;
    TAnimationScript* script = nullptr;   // owned
    TString scriptFolder;
    TAnimationScript* retired = nullptr;  // owned
    float alpha = 1.0f;
    int depth = 0;  // generations above this player (0 for a player nobody spawned)
    std::list<TChild> children;
    std::unique_ptr<TLayerInfo> layerInfo;

    // Created on first use, so Draw can skip the layer pass for players that have none.
    TLayerInfo* LayerInfo()
    {
        if (!layerInfo)
            layerInfo = std::make_unique<TLayerInfo>();
        return layerInfo.get();
    }
};

TAnimationPlayer::TAnimationPlayer() : mData(std::make_unique<TAnimationPlayerData>()) {}

TAnimationPlayer::~TAnimationPlayer()
{
    // Moves the script in use to retired, so the one Delete below covers both. If the player is
    // destroyed from inside that script's run, Delete only marks it, and it outlives the player
    // until the run ends.
    RetireScript();
    if (mData->retired)
        mData->retired->Delete();
    mData->retired = nullptr;
    mData->children.clear();
    mData->layerInfo.reset();
}

bool TAnimationPlayer::Load(const TString& path, const TString& image, const TString& mask)
{
    // Lets go of the old animation before the new one loads, so the two need not be in memory
    // together. A failed load leaves the player without a texture; the script is not touched
    // either way.
    mData->texture.reset();
    mData->texture = TAnimatedTexture::Get(path, image, mask);
    return mData->texture != nullptr;
}

void TAnimationPlayer::Play(const TString& function, bool keepScript)
{
    if (!mData->texture)
        return;
    // With keepScript the text runs in the existing state, so globals set by earlier runs remain.
    if (!keepScript)
        RetireScript();
    RunScriptText(mData->texture->GetScript(), function);
}

// The text is either Lua source or the path of a .lua file. Both end in a chunk that returns the
// given function expression, appended as it stands.
void TAnimationPlayer::RunScriptText(const TString& text, const TString& function)
{
    if (!mData->script)
        CreateScript();
    if (!mData->script)
        return;
    TAnimationScript* script = mData->script;
    // The script may retire itself while it runs; this guard delays its deletion to the end of
    // this function. The local pointer is needed because mData->script may be null by then.
    TAnimationScript::TRun run(script);
    TString body = text;
    const int length = body.Length();
    // The length test keeps the pointer from starting before a text shorter than the suffix.
    if (length >= 4 && std::string_view(body.CStr() + length - 4) == ".lua") {
        if (body.FindChar('/') >= 0 || body.FindChar('\\') >= 0) {
            // With one kind of separator the last '/' ends the folder: "anims\walk.lua" runs as
            // "anims/walk.lua" and sets the folder to "anims/". Layers are looked up there. A bare
            // file name keeps the folder set before.
            body.Replace("\\", "/", TString::kReplaceAll);
            const char* t = body.CStr();
            const char* last = std::strrchr(t, '/');
            mData->scriptFolder = TString(t, static_cast<int>(last - t) + 1);
        }
        script->RunScript(body.CStr());
        body = TString();
    }
    // The newline keeps a comment on the script's last line from swallowing the return. After a
    // file was run, body is empty and the chunk is only the return.
    const TString chunk = body + TString("\nreturn ") + function;
    script->DoLuaString(chunk.CStr());
}

void TAnimationPlayer::CreateScript()
{
    RetireScript();
    auto* script = new TAnimationScript();
    script->SetClock(mData->clock);
    AddScriptTask(script);
    mData->script = script;
    lua_State* L = script->GetState();
    const std::string_view library = AnimationLibraryChunk();
    lua_dobuffer(L, library.data(), library.size(), kLibraryChunkName);
    // The bindings hold this player's address, so the player must not move while the state can
    // run; children are held by pointer for that reason too.
    LuaBindMember(L, "SetCurrentFrame", this, &TAnimationPlayer::SetCurrentFrame);
    LuaBindMember(L, "Spin", this, &TAnimationPlayer::Spin);
    LuaBindMember(L, "WaitLuaNextFrame", this, &TAnimationPlayer::WaitLuaNextFrame);
    LuaBindMember(L, "SpawnChild", this, &TAnimationPlayer::SpawnChild);
    LuaBindMember(L, "Done", this, &TAnimationPlayer::Done);
    LuaBindMember(L, "Halt", this, &TAnimationPlayer::Halt);
    LuaBindMember(L, "ChildIsPlaying", this, &TAnimationPlayer::ChildIsPlaying);
    LuaBindMember(L, "Load", this, &TAnimationPlayer::Load);
    LuaBindMember(L, "GetScript", this, &TAnimationPlayer::GetScript);
    LuaBindMember(L, "StopChildren", this, &TAnimationPlayer::StopChildren);
    LuaBindMember(L, "SetAlpha", this, &TAnimationPlayer::SetAlpha);
    LuaBindMember(L, "layered", this, &TAnimationPlayer::Layered);
}

// Retires in two steps: the script retired earlier is deleted, and the current one takes its
// place, since it may be the caller. If a running script gets here twice, the second Delete only
// marks it, and its run deletes it on the way out.
void TAnimationPlayer::RetireScript()
{
    if (mData->retired)
        mData->retired->Delete();
    mData->retired = nullptr;
    TAnimationScript* script = mData->script;
    if (!script)
        return;
    // Out of any list the player owns the script again, so it is kept until the next retirement.
    RemoveScriptTask(script);
    // Drops any pending delay, so the retired script is not due to wake again.
    script->Unschedule();
    mData->retired = script;
    mData->script = nullptr;
}

void TAnimationPlayer::SetClock(TClock* clock)
{
    mData->clock = clock;
    if (mData->script)
        mData->script->SetClock(clock);
}

int TAnimationPlayer::GetCurrentFrame() const
{
    return mData->currentFrame;
}

int TAnimationPlayer::GetFrameCount() const
{
    return mData->texture ? mData->texture->GetFrameCount() : 0;
}

std::shared_ptr<TAnimatedTexture> TAnimationPlayer::GetTexture() const
{
    return mData->texture;
}

void TAnimationPlayer::SetCurrentFrame(int frame)
{
    // Counts from 0, with -1 for no frame. Without a texture the frame count is 0, so only -1 is
    // accepted.
    if (frame < -1 || frame >= GetFrameCount())
        return;
    mData->currentFrame = frame;
    if (mData->texture)
        mData->texture->SetFrame(frame);
}

// Not the opposite of IsFinished: a script that is no longer suspended does not count as playing,
// yet the player stays unfinished until that script is retired.
bool TAnimationPlayer::IsPlaying() const
{
    if (mData->script && mData->script->IsSuspended())
        return true;
    for (const TChild& child : mData->children) {
        if (child.player->IsPlaying())
            return true;
    }
    return false;
}

bool TAnimationPlayer::IsFinished() const
{
    if (mData->script)
        return false;
    for (const TChild& child : mData->children) {
        if (!child.player->IsFinished())
            return false;
    }
    return true;
}

void TAnimationPlayer::Draw(float x, float y, float alpha, float scale, float rotation, int flags)
{
    if (mData->texture) {
        // The texture may be shared with other players that have set their own frame since, so the
        // frame is set again before each draw.
        mData->texture->SetFrame(mData->currentFrame);
        mData->texture->DrawSprite(TVector2{x, y}, alpha * mData->alpha, scale, rotation, flags);
    }
    for (auto it = mData->children.begin(); it != mData->children.end();) {
        // Finished children are removed here and not when they end, so a player that is not drawn
        // keeps them.
        if (it->player->IsFinished()) {
            it = mData->children.erase(it);
            continue;
        }
        // The offset is added as it is; scale and rotation do not affect it.
        it->player->Draw(x + it->x, y + it->y, alpha * mData->alpha, scale, rotation, flags);
        ++it;
    }
    if (!mData->layerInfo)
        return;
    TLayerInfo& layers = *mData->layerInfo;
    for (size_t i = 0; i < layers.mLayers.size(); ++i) {
        // Layers come after the children, in index order, so higher ones cover lower ones. Unused
        // indices hold no animation and are skipped.
        const std::shared_ptr<TAnimatedTexture>& layer = layers.mLayers[i];
        if (!layer)
            continue;
        layer->SetFrame(layers.mFrames[i]);
        layer->DrawSprite(TVector2{x, y}, alpha * layers.mAlphas[i], scale, rotation, flags);
    }
}

// Keeps the texture, unlike Done, so Play can start again without another Load.
void TAnimationPlayer::Reset()
{
    RetireScript();
    StopChildren();
}

// Does nothing, but is bound so that scripts calling it keep running.
void TAnimationPlayer::Spin(float, float, float) {}

int TAnimationPlayer::WaitLuaNextFrame(lua_State* state)
{
    // After Done the running coroutine belongs to no player script: it just stays suspended.
    if (TAnimationScript* script = mData->script) {
        // One argument of any type is a delay, converted as numbers are ("20" is 20, nil is 0).
        if (lua_gettop(state) >= 1)
            script->Schedule(LuaNumberToInt(lua_tonumber(state, 1)), false, false, false);
        else
            script->Unschedule();
    }
    // Lua wants the yield as the return expression of a C function, so the scheduling has to be
    // done before it.
    return lua_yield(state, 0);
}

int TAnimationPlayer::SpawnChild(const TString& name, const TString& anim, int x, int y, const TString& image,
                                 const TString& mask)
{
    // Play below runs the child's script within this call, so an animation that spawns itself
    // would recurse without end if not for this limit.
    if (mData->depth >= kMaxChildDepth) {
        DebugLog("SpawnChild: %s is nested too deep; not started", name.CStr());
        return 0;  // no child has this id, so it never counts as playing
    }
    TChild& child = mData->children.emplace_back();
    child.x = static_cast<float>(x);
    child.y = static_cast<float>(y);
    child.id = gNextChildId.fetch_add(1);
    child.player = std::make_unique<TAnimationPlayer>();
    const int id = child.id;
    TAnimationPlayer* player = child.player.get();
    // Set before Play, because the child's script may spawn at once and passes its own depth on.
    player->mData->depth = mData->depth + 1;
    // If this fails, Play does nothing and the child has no script, so it counts as finished and
    // the next Draw removes it.
    player->Load(name, image, mask);
    player->Play(anim, false);
    return id;
}

void TAnimationPlayer::Done()
{
    // Usually reached from the script itself, so the state is set aside and not closed here.
    // Children are left running, and IsFinished waits for them.
    RetireScript();
    mData->texture.reset();
}

void TAnimationPlayer::Halt()
{
    HaltTree();
}

// Stops the timers of this player and its descendants but keeps scripts and textures, so the last
// frames stay visible and IsFinished stays false.
void TAnimationPlayer::HaltTree()
{
    if (mData->script)
        mData->script->Unschedule();
    for (TChild& child : mData->children)
        child.player->HaltTree();
}

// Looks at direct children only. An id of 0, or of a child already removed, is reported as not
// playing.
bool TAnimationPlayer::ChildIsPlaying(int id)
{
    for (const TChild& child : mData->children) {
        if (child.id == id)
            return child.player->IsPlaying();
    }
    return false;
}

TString TAnimationPlayer::GetScript()
{
    return mData->texture ? mData->texture->GetScript() : TString();
}

void TAnimationPlayer::StopChildren()
{
    mData->children.clear();
}

void TAnimationPlayer::SetAlpha(float alpha)
{
    // Multiplies into the player's own texture and its children; layers use their own alpha.
    mData->alpha = alpha;
}

// The layer functions exist only in the state that called this, so a script in a new state has to
// call it again.
void TAnimationPlayer::Layered()
{
    if (!mData->script)
        return;
    lua_State* L = mData->script->GetState();
    LuaBindMember(L, "setLayer", this, &TAnimationPlayer::SetLayer);
    LuaBindMember(L, "lframe", this, &TAnimationPlayer::SetLayerFrame);
    LuaBindMember(L, "lalpha", this, &TAnimationPlayer::SetLayerAlpha);
    LuaBindMember(L, "clearLayer", this, &TAnimationPlayer::ClearLayer);
    LuaBindMember(L, "reference", this, &TAnimationPlayer::Reference);
}

void TAnimationPlayer::SetLayer(int layer, const char* name)
{
    // The limit keeps a large number from a script from growing the arrays without bound.
    if (layer < 0 || layer >= kMaxLayers)
        return;
    TLayerInfo* info = mData->LayerInfo();
    info->Grow(layer);
    // A failed load leaves the layer empty. Replacing an animation keeps the layer's frame and
    // alpha.
    info->mLayers[static_cast<size_t>(layer)] = TAnimatedTexture::Get(mData->scriptFolder + TString(name), {}, {});
}

void TAnimationPlayer::SetLayerFrame(int layer, int frame)
{
    TLayerInfo* info = mData->LayerInfo();
    if (!info->Has(layer))
        return;
    ASSERT(mData->LayerInfo()->mLayers[layer]);
    // Scripts count frames from 1: lframe(0, 1) shows frame 0 of layer 0, and a frame of 0 becomes
    // -1, which draws nothing.
    info->mFrames[static_cast<size_t>(layer)] = frame - 1;
}

void TAnimationPlayer::SetLayerAlpha(int layer, double alpha)
{
    TLayerInfo* info = mData->LayerInfo();
    if (!info->Has(layer))
        return;
    info->mAlphas[static_cast<size_t>(layer)] = static_cast<float>(alpha);
}

void TAnimationPlayer::ClearLayer(int layer)
{
    if (layer < 0 || layer >= kMaxLayers)
        return;
    TLayerInfo* info = mData->LayerInfo();
    // Clearing a layer that was never set creates it with the defaults. The entry is kept, so the
    // indices of other layers do not shift.
    info->Grow(layer);
    const size_t i = static_cast<size_t>(layer);
    info->mLayers[i].reset();
    info->mFrames[i] = 0;
    info->mAlphas[i] = 1.0f;
}

void TAnimationPlayer::Reference(const char* name)
{
    // The animation is kept under its name, so a later setLayer of it finds it cached.
    const TString key(name);
    std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(mData->scriptFolder + key, {}, {});
    // The registry's reference is weak; this strong one keeps the animation loaded. If it failed
    // to load, Add tries the asset loaders with the bare name.
    mData->LayerInfo()->Add(key, animation);
}
