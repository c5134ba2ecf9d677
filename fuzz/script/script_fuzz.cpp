// Runs arbitrary text as a screen script would run: in the window script of a fresh platform
// (the in-memory window system, a stub display, the shipped assets) with the game's globals,
// portal functions and window types, then frames with a click on each cell of a grid over the
// screen, so buttons the script made run their commands. A count hook ends runs that take too
// many instructions or too much memory; every outcome is a script error at worst.
#include "app/gameapp.h"
#include "app/gamemain.h"
#include "app/portalbuild.h"
#include "debug.h"
#include "fuzzinput.h"
#include "lauxlib.h"
#include "lua.h"
#include "modalwindow.h"
#include "platform.h"
#include "platform/platformdata.h"
#include "stubdisplayhandler.h"
#include "sys/clock.h"
#include "sys/fakewindow.h"
#include "windowmanager.h"
#include "windowscript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kHookEvery = 1000;          // instructions between limit checks
constexpr int kMaxChecks = 500;           // so at most about half a million instructions a run
constexpr int kMaxKilobytes = 32 * 1024;  // script memory
constexpr int kGridColumns = 4;  // clicks at the centres of a 4 x 4 grid over the 800 x 600 screen
constexpr int kGridRows = 4;
constexpr int kCellWidth = 800 / kGridColumns;
constexpr int kCellHeight = 600 / kGridRows;
constexpr uint32_t kFrameMs = 16;

uint32_t gNow = 100000;
int gChecks = 0;

uint32_t FuzzClock()
{
    return gNow;
}

void Limit(lua_State* L, lua_Debug*)
{
    if (++gChecks > kMaxChecks)
        luaL_error(L, "instruction limit");
    if (lua_getgccount(L) > kMaxKilobytes)
        luaL_error(L, "memory limit");
}

sys::TFakeWindowSystem& Windows()
{
    static sys::TFakeWindowSystem* windows = [] {
        // User files go to the scratch folder; no program is ever started.
        setenv("XDG_DATA_HOME", (FuzzFolder() + "home").c_str(), 1);
        setenv("PATH", "", 1);
        unsetenv("QUORVEL_HOST_FD");
        std::filesystem::current_path(QF_ASSETS_DIR);
        sys::SetClockSource(FuzzClock);
        return new sys::TFakeWindowSystem();
    }();
    return *windows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sys::SetWindowSystem(&Windows());
    TPlatform* platform = new TPlatform(CreatePlatformData(nullptr, nullptr, "", 1, true));
    platform->SetDisplayHandler(new TStubDisplayHandler());
    TWindowManager* manager = platform->GetWindowManager();
    TModalWindow* root = new TModalWindow();
    root->SetName("root");
    manager->SetRoot(root);
    root->SetSize(800, 600);
    RegisterGameWindowTypes(manager);
    TGameApp::Create();
    lua_State* L = manager->GetScript()->GetState();
    RegisterPortalFunctions(L);

    gChecks = 0;
    lua_sethook(L, Limit, LUA_MASKCOUNT, kHookEvery);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz") == 0)
        manager->GetScript()->RunFunction(0, 1);
    else
        lua_pop(L, 1);
    const auto frame = [&] {
        gNow += kFrameMs;
        manager->HandleEvent(TEvent{kEventIdle, 0, 0, 0});
        platform->RunTasks(0);
    };
    frame();
    for (int cell = 0; cell < kGridColumns * kGridRows; ++cell) {
        const int x = (cell % kGridColumns) * kCellWidth + kCellWidth / 2;
        const int y = (cell / kGridColumns) * kCellHeight + kCellHeight / 2;
        for (int type : {kEventMouseMove, kEventMouseDown, kEventMouseUp})
            manager->HandleEvent(TEvent{type, 0, x, y});
        frame();
    }
    lua_sethook(L, nullptr, 0, 0);

    TGameApp::Destroy();
    delete platform;
    sys::SetWindowSystem(nullptr);
    return 0;
}
