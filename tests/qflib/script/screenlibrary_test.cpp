// The built-in library on a plain script host, with the window natives replaced by script
// stand-ins that record what the library asks of them.
#include <gtest/gtest.h>

#include <string>

#include "core/script/builtinchunks.h"
#include "lauxlib.h"
#include "script.h"
#include "scriptfixture.h"

namespace {

const char* const kStandIns = R"(
calls = {}
local function record(text) table.insert(calls, text) end
function CreateText(t) record("text " .. t.name .. " " .. tostring(t.label) .. " w=" .. t.w .. " grow=" .. tostring(t.growparent)) end
function CreateButton(t) record("button " .. t.name); t.cleanup = function() record("cleanup " .. t.name) end end
function CreateBitmap(t) record("bitmap " .. t.name) end
function PopWindow() record("pop") end
function PostCreate(name) record("postcreate " .. name) end
nextId = 0
function PushModal(name) nextId = nextId + 1; record("pushmodal " .. tostring(name)); return "id" .. nextId end
function DoPopModal() record("popmodal") end
posted = {}
function CreateNamedMessage(type, name) return {type = type, name = name} end
function PostMessage(m) table.insert(posted, m) end
function HandleGetMessage(timeout) return coroutine.yield() end
dialogs = {}
function ReadFile(name) if dialogs[name] then dialogs[name]() end end
)";

class ScreenLibraryTest : public ScriptLogTest {
protected:
    void SetUp() override
    {
        ScriptLogTest::SetUp();
        L = mScript.GetState();
        const std::string_view chunk = ScreenInitChunk();
        ASSERT_EQ(lua_dobuffer(L, chunk.data(), chunk.size(), "gScreenInit"), 0);
        ASSERT_EQ(lua_dostring(L, kStandIns), 0);
    }
    // Runs text; a returned function becomes the coroutine.
    void Run(const std::string& text)
    {
        ASSERT_EQ(luaL_loadbuffer(L, text.c_str(), text.size(), "test"), 0) << lua_tostring(L, -1);
        ASSERT_EQ(mScript.RunFunction(0, 1), 0);
    }
    // The value travels through the global "result", overwriting whatever a test stored there. The
    // tostring call lets nil and booleans be compared as text too.
    std::string Eval(const std::string& expression)
    {
        Run("result = tostring(" + expression + ")");
        return Global(L, "result");
    }
    // Resumes the waiting coroutine with a message {type, name}.
    void Deliver(int type, const std::string& name)
    {
        // Without a waiting coroutine there is nobody to take the message, so this is checked
        // first. The table left on the stack is the one value passed to Resume, and it becomes the
        // return value of the yield inside HandleGetMessage.
        ASSERT_TRUE(mScript.IsSuspended());
        lua_newtable(L);
        lua_pushstring(L, "type");
        lua_pushnumber(L, type);
        lua_rawset(L, -3);
        lua_pushstring(L, "name");
        lua_pushstring(L, name.c_str());
        lua_rawset(L, -3);
        ASSERT_EQ(mScript.Resume(1), 0);
    }
    // Resuming with no values makes the yield return nothing, which the library sees as a pass
    // without a message.
    void Tick() { ASSERT_EQ(mScript.Resume(0), 0); }

    TScript mScript;
    lua_State* L = nullptr;
};

TEST_F(ScreenLibraryTest, Constants)
{
    // The numbers are joined as text, so one comparison covers them all: 5 for push, 4 for radio
    // and 5 for toggle buttons.
    EXPECT_EQ(Eval("kPushButtonAlignment .. kRadioButtonAlignment .. kToggleButtonAlignment"), "545");
    // The values run from 1 to 6 in this order. Deliver is called with these raw numbers below,
    // for example 6 for kModalClosed, so a renumbering has to be carried over to those calls.
    EXPECT_EQ(Eval("kCloseWindow .. kDefaultAction .. kButtonPress .. kPressAnyKey .. kQuitNow .. kModalClosed"),
              "123456");
    EXPECT_EQ(Eval("kCenter .. ' ' .. kMax .. ' ' .. kAllLayers .. ' ' .. gCurID .. ' ' .. gBeginGroup"),
              "80000 160000 -1 100 0");
    EXPECT_EQ(Global(L, "LUA_PATH"), "?;../?;../../?");
}

TEST_F(ScreenLibraryTest, GetTagFollowsTheDefaultStyleChain)
{
    // The lookup goes from the table itself to the default style and then up that style's parents:
    // size is found in style, font one step further in base.
    Run("base = {font = 'basefont'}; style = {parent = base, size = 3}; SetDefaultStyle(style)");
    EXPECT_EQ(Eval("GetTag({font = 'own'}, 'font')"), "own");
    EXPECT_EQ(Eval("GetTag({}, 'size')"), "3");
    EXPECT_EQ(Eval("GetTag({}, 'font')"), "basefont");
    EXPECT_EQ(Eval("GetTag({parent = {font = 'ignored'}}, 'color')"), "nil");
    // A style that is its own parent must not trap the lookup; it ends with nil.
    Run("loop = {}; loop.parent = loop; SetDefaultStyle(loop)");
    EXPECT_EQ(Eval("GetTag({}, 'font')"), "nil");
}

TEST_F(ScreenLibraryTest, GeometryAndColours)
{
    // Color takes components from 0 to 255 and scales them, so 51 becomes 51 / 255 = 0.2, while
    // FColor takes fractions unchanged. Both use an alpha of 1 when it is left out.
    EXPECT_EQ(Eval("table.concat(Color(255, 0, 0), ',')"), "1,0,0,1");
    EXPECT_EQ(Eval("table.concat(Color(0, 255, 0, 51), ',')"), "0,1,0,0.2");
    EXPECT_EQ(Eval("table.concat(FColor(1, 0, 0, 0.5), ',')"), "1,0,0,0.5");
    EXPECT_EQ(Eval("table.concat(FColor(1, 0, 0), ',')"), "1,0,0,1");
    Run("gDialogWidth = 400; gDialogHeight = 300");
    // The positions split the length into one more part than there are items: 400 / (3 + 1) = 100
    // gives 100, 200, 300, and 300 / (2 + 1) = 100 gives 100, 200.
    EXPECT_EQ(Eval("table.concat(DistributeX(3), ',')"), "100,200,300");
    EXPECT_EQ(Eval("table.concat(DistributeY(2), ',')"), "100,200");
    Run("kSProportional = 0");
    // Right and bottom are inclusive: 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59. With a negative width
    // x is the right edge instead, so 100 and -30 cover 71 to 100, still 30 units.
    EXPECT_EQ(Eval("table.concat(MakeRect(10, 20, 30, 40), ',')"), "10,20,39,59");
    EXPECT_EQ(Eval("table.concat(MakeRect(100, 100, -30, 40), ',')"), "71,100,100,139");
}

TEST_F(ScreenLibraryTest, ButtonWithALabelGetsAFillingTextChild)
{
    Run("Button { name = 'ok', label = 'OK' }()");
    // The text child is created and popped while the button is still open, then the button is
    // popped, and its cleanup runs last. The width 160000 is kMax, which makes the label fill the
    // button.
    EXPECT_EQ(Eval("table.concat(calls, ';')"), "button ok;text label OK w=160000 grow=false;pop;pop;cleanup ok");
    Run("calls = {}; Button { name = 'r', label = 'R', type = kRadio }()");
    EXPECT_EQ(Eval("calls[2]"), "text label R w=160000 grow=true");
    Run("t = {name = 'once'}; Button(t)()");
    EXPECT_EQ(Eval("t.cleanup"), "nil");
}

TEST_F(ScreenLibraryTest, MakeDialogRunsChildrenAndRestoresTheStyle)
{
    // This imitates a registered window type: create does nothing, and typename is the name that
    // PostCreate receives once the children are done.
    Run("RegisteredType = function(t) t.create = function() end; t.typename = 'Screen'; return Window(t) end");
    Run("outer = {}; SetDefaultStyle(outer);"
        "RegisteredType { SetStyle({inner = true}), BeginGroup(), Bitmap { name = 'b' } }()");
    EXPECT_EQ(Eval("table.concat(calls, ';')"), "bitmap b;pop;postcreate Screen;pop");
    // SetStyle inside the dialog replaced the default style for what follows it there. The style
    // from before the dialog must be back afterwards, or it would leak into later windows.
    EXPECT_EQ(Eval("gCurrentDefaultStyle == outer"), "true");
    EXPECT_EQ(Eval("gBeginGroup"), "0");
}

TEST_F(ScreenLibraryTest, DoModalReturnsTheCloseValue)
{
    // The dialog body runs inside DoModal, so CloseWindow(42) is called before the wait begins.
    // The value has to be kept until the close message for id1 arrives, and gReturnValue is
    // cleared once DoModal has returned it.
    Run("dialogs['d.lua'] = function() CloseWindow(42) end;"
        "return function() answer = DoModal('d.lua'); after = gReturnValue end");
    EXPECT_EQ(Eval("posted[1].type .. posted[1].name"), "1Close");
    // A message of another type is consumed without ending the wait.
    Deliver(3, "button");
    EXPECT_EQ(Global(L, "answer"), "nil");
    Deliver(6, "id1");
    EXPECT_EQ(Global(L, "answer"), "42");
    EXPECT_EQ(Global(L, "after"), "nil");
    EXPECT_FALSE(mScript.IsSuspended());
}

TEST_F(ScreenLibraryTest, NestedDialogsEndInAnyOrder)
{
    // The outer dialog's body opens the inner one, so the inner wait (id2) runs on top of an outer
    // DoModal (id1) that has not begun to wait yet.
    Run("dialogs['outer.lua'] = function() inner = DoModal('inner.lua'); innerDone = true end;"
        "return function() outer = DoModal('outer.lua'); outerDone = true end");
    Deliver(6, "id1");  // the outer window closes first
    EXPECT_EQ(Global(L, "innerDone"), "nil");
    // The inner wait received a close meant for another window. It notes the id here, since the
    // message itself will not come a second time.
    EXPECT_EQ(Eval("gClosedWindows.id1"), "true");
    Deliver(6, "id2");
    EXPECT_EQ(Global(L, "innerDone"), "true");
    EXPECT_EQ(Global(L, "outerDone"), "nil");
    // The outer wait has now started and sits in its own yield. One empty pass lets it find id1
    // among the closed windows, finish and remove the entry.
    Tick();
    EXPECT_EQ(Global(L, "outerDone"), "true");
    EXPECT_EQ(Eval("gClosedWindows.id1"), "nil");
    EXPECT_TRUE(Logged("Lua: WRONG kModalClosed received! NOT Done! message.name=id1 .. waiting for ..id2"));
}

TEST_F(ScreenLibraryTest, DisplayDialog)
{
    Run("result = DisplayDialog({''})");
    EXPECT_TRUE(Logged("Lua: DisplayDialog called with empty script; aborting"));
    // While the dialog script runs, the table given to DisplayDialog is readable as gDialogTable.
    // The value from ModalReturn becomes the result after the window has closed.
    Run("dialogs['ask.lua'] = function() seen = gDialogTable.body; ModalReturn('yes') end;"
        "return function() answer = DisplayDialog({'ask.lua', body = 'Sure?'}) end");
    EXPECT_EQ(Global(L, "seen"), "Sure?");
    Deliver(6, "id1");
    EXPECT_EQ(Global(L, "answer"), "yes");
    EXPECT_TRUE(Logged("Lua: DisplayDialog ask.lua started! :Sure?"));
}

TEST_F(ScreenLibraryTest, WaitForMessageRunsTheAction)
{
    Run("return function() got = WaitForMessage(5) end");
    // Resume passes two values in stack order: nil as the message, then the compiled chunk as the
    // action. The action is run and its result stored in gYieldResult, while the caller still gets
    // nil.
    lua_pushnil(L);
    luaL_loadbuffer(L, "return 'acted'", 14, "action");
    ASSERT_EQ(mScript.Resume(2), 0);
    EXPECT_EQ(Global(L, "gYieldResult"), "acted");
    EXPECT_EQ(Global(L, "got"), "nil");
}

TEST_F(ScreenLibraryTest, FlushMessagesEndsAtTheFirstEmptyPass)
{
    Run("return function() FlushMessages(); flushed = true end");
    Deliver(3, "a");
    Deliver(3, "b");
    EXPECT_EQ(Global(L, "flushed"), "nil");
    Tick();
    EXPECT_EQ(Global(L, "flushed"), "true");
    EXPECT_TRUE(Logged("Lua: FlushMessages done"));
}

TEST_F(ScreenLibraryTest, GetClosureKeepsSixArguments)
{
    // Seven arguments go in and six come out: the seventh is dropped without an error.
    Run("f = GetClosure(function(...) return table.getn(arg), arg[1], arg[6] end, 1, 2, 3, 4, 5, 6, 7);"
        "n, first, sixth = f()");
    EXPECT_EQ(Global(L, "n"), "6");
    EXPECT_EQ(Global(L, "first"), "1");
    EXPECT_EQ(Global(L, "sixth"), "6");
}

}  // namespace
