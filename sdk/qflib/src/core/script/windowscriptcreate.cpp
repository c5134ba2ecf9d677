// Windows built from script tables: the native creators and the placement codes.
#include <algorithm>

#include "bitmap.h"
#include "button.h"
#include "debug.h"
#include "lauxlib.h"
#include "lua.h"
#include "luaaction.h"
#include "enginehub.h"
#include "scriptbinding.h"
#include "stringtable.h"
#include "text.h"
#include "texture.h"
#include "windowmanager.h"
#include "windowscript.h"

namespace {

// Layer counts for the graphics list in CreateButton. A button of type 0 reads three images and
// every other type reads four, in the order given here.
constexpr int kPushLayers = 3;   // normal, pressed, hover
constexpr int kOtherLayers = 4;  // unchecked, checked and their hovers
// CreateButton combines these with | into one options value, so each must stay a distinct single
// bit.
constexpr int kButtonBeginGroup = 1;
constexpr int kButtonSendToParent = 2;
constexpr int kButtonClose = 4;
const char* const kDefaultFontName = "font.mvec";

// A position code resolved against the extent, for a window of the given size.
int ResolvePosition(int position, int size, int extent)
{
    // Far-edge codes are tested first because the next test has no upper bound and would also take
    // them. In an extent of 800, kMax - 10 becomes 790.
    if (position >= TWindowScript::kFarEdgeCode) return extent + (position - TWindowScript::kMax);
    // The distance from kCenter shifts the window off centre: kCenter + 5 with size 100 in an
    // extent of 800 gives 400 - 50 + 5 = 355.
    if (position > TWindowScript::kCenterCodeLow) return extent / 2 - size / 2 + (position - TWindowScript::kCenter);
    if (position >= 0) return position;
    // A negative position counts back from the far edge, so -20 in 800 gives 780. That is still
    // the near edge of the window; its size is not subtracted.
    return extent + position;
}

// Centred position with a filling size: the offset from the centre is kept on both sides.
void ResolveTogether(int* position, int* size, int extent)
{
    // Twice the offset is given up on one side, so the middle of the window lands on the shifted
    // centre. With extent 800 and size kMax, kCenter + 10 spans 20 to 800 (middle 410) and kCenter
    // - 10 spans 0 to 780 (middle 390).
    const int offset = *position - TWindowScript::kCenter;
    if (offset >= 0) {
        *size = *size - TWindowScript::kMax + extent - 2 * offset;
        *position = 2 * offset;
    } else {
        *size = *size - TWindowScript::kMax + extent + 2 * offset;
        *position = 0;
    }
}

// A label's shown text: "#" keeps the rest as it is, digits and dots stay, others are looked up.
TString TranslateLabel(const TString& label)
{
    // "#12 days" is shown as "12 days" and "3.50" stays as it is, while "ok" goes to the string
    // table. A label the table lacks comes back as its placeholder, not as the label.
    if (label.CharAt(0) == '#') return label.SubString(1);
    bool plain = true;
    for (int i = 0; i < label.Length() && plain; i++) {
        const char ch = label.CharAt(i);
        plain = (ch >= '0' && ch <= '9') || ch == '.';
    }
    if (plain) return label;
    // With no hub or no string table the label itself is shown.
    TEngineHub* platform = GetHub();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? table->GetString(label) : label;
}

}  // namespace

// Turns the position and size codes of one axis into pixels, in place. The size picks the case,
// and extent must already be the parent's final size for this axis, because centre, far-edge and
// fill codes are all measured against it.
void TWindowScript::ResolveAxis(int* position, int* size, int extent)
{
    // A fill code takes what the position leaves over, so the position is resolved first. With
    // extent 800 and position 50, kMax gives 750 and kMax - 10 gives 740, which leaves 10 free at
    // the far end.
    if (*size > kFillCodeLow) {
        if (*position > kCenterCodeLow) {
            ResolveTogether(position, size, extent);
            return;
        }
        *position = ResolvePosition(*position, *size, extent);
        *size = extent - *position + (*size - kMax);
        return;
    }
    if (*size >= 0) {
        *position = ResolvePosition(*position, *size, extent);
        return;
    }
    *size = -*size;
    // A negative size makes the position name the far edge: position 300 with size -100 becomes
    // position 200 and size 100.
    if (*size <= kFillCodeLow) {
        *position = ResolvePosition(*position, *size, extent) - *size;
        ASSERT(*position >= 0);
        return;
    }
    if (*position > kCenterCodeLow) {
        ResolveTogether(position, size, extent);
        return;
    }
    const int resolved = ResolvePosition(*position, *size, extent);
    *size = resolved;
    *position = kMax - resolved;
}

// Attaches the window to the current one, then sizes and positions it from the script table. It
// returns false only before PushWindow is reached, so PlaceOrDiscard can push a null in its place
// and each creator still pushes exactly once.
bool TWindowScript::PlaceWindow(TWindow* window)
{
    TWindow* parent = GetCurrentWindow();
    if (parent == nullptr || !parent->AddChild(window, true)) return false;

    int x = LuaNumberToInt(GetNumberField("x", 0));
    int y = LuaNumberToInt(GetNumberField("y", 0));
    PushWindow(window);
    window->SetName(GetStringField("name", TString("")));
    // The window's own size is the default, so a bitmap whose table gives no w or h keeps the size
    // it already has.
    int w = LuaNumberToInt(GetNumberField("w", window->GetWidth()));
    int h = LuaNumberToInt(GetNumberField("h", window->GetHeight()));

    // An empty parent takes its size from its first sized child.
    if (w > 0 && w < kFillCodeLow && parent->GetWidth() == 0) {
        // Fill codes are excluded above because they need the very size the parent lacks. A child
        // of width 200 at x = 10, or at kCenter + 10, gives the parent a width of 210.
        const int offset = x > kCenterCodeLow ? x - kCenter : x;
        parent->SetSize(w + offset, parent->GetHeight());
    }
    if (h > 0 && h < kFillCodeLow && parent->GetHeight() == 0) {
        const int offset = y > kCenterCodeLow ? y - kCenter : y;
        parent->SetSize(parent->GetWidth(), h + offset);
    }
    // This must follow the parent sizing above, otherwise the codes would be resolved against an
    // extent of 0.
    ResolveAxis(&x, &w, parent->GetWidth());
    ResolveAxis(&y, &h, parent->GetHeight());
    window->SetPosition(x, y);
    window->SetSize(w, h);

    const TRect placed = window->GetRect();
    // A child that reaches past the right or bottom edge enlarges the parent. Siblings placed
    // earlier are not resolved again.
    if (placed.right > parent->GetWidth() || placed.bottom > parent->GetHeight()) {
        parent->SetSize(std::max(parent->GetWidth(), placed.right), std::max(parent->GetHeight(), placed.bottom));
    }
    // Publishes the resolved size as Lua globals, which hold the values of the window placed last.
    const TString sizes = TString::FormatString("gDialogWidth = %d; gDialogHeight= %d ;", w, h);
    lua_dostring(GetState(), sizes.CStr());
    return true;
}

// Common start of the creators: on true, the script table is the only value on the Lua stack, at
// index 1. luaL_checktype raises a Lua error and does not return if the argument is not a table.
bool TWindowScript::BeginCreator(lua_State* L)
{
    if (!IsOwnState(L)) return false;
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    return true;
}

// After false the window has been deleted, so the caller must not touch it again.
bool TWindowScript::PlaceOrDiscard(TWindow* window)
{
    if (PlaceWindow(window)) return true;
    delete window;
    PushWindow(nullptr);
    return false;
}

// The defaults hold only when the table has no font field; a given font replaces name, size and
// colour together.
TScriptFont TWindowScript::ReadFont()
{
    TScriptFont font;
    font.mName = TString(kDefaultFontName);
    font.mSize = kTextDefaultSize;
    font.mColor = TColor{0, 1, 0, 1};
    if (GetField("font", true)) font = PopFont();
    return font;
}

int TWindowScript::CreateButton(lua_State* L)
{
    if (!BeginCreator(L)) return 0;
    TLuaStackGuard guard(L);

    const TString name = GetStringField("name", TString(""));
    GetStringField("label", TString(""));
    const TString sound = GetStringField("sound", TString(""));
    const TString rolloverSound = GetStringField("rolloversound", TString(""));
    const int kind = LuaNumberToInt(GetNumberField("type", 0));
    GetNumberField("radioGroup", 0);
    const float scale = static_cast<float>(GetNumberField("scale", 1.0));
    int options = 0;
    if (GetBoolField("sendToParent", false)) options |= kButtonSendToParent;
    if (GetBoolField("beginGroup", false)) options |= kButtonBeginGroup;
    if (GetBoolField("close", false)) options |= kButtonClose;

    // An empty sound name is passed as null. The pointer comes from the local string, which lives
    // until this function returns.
    auto* button = new TButton(kind, name, options, sound.IsEmpty() ? nullptr : sound.CStr());
    if (!rolloverSound.IsEmpty()) button->SetSound(2, rolloverSound.CStr());
    GetStringField("tooltip", TString(""));

    if (GetField("graphics", true)) {
        const int layers = kind == 0 ? kPushLayers : kOtherLayers;
        for (int i = 0; i < layers; i++) {
            TBitmap* bitmap = nullptr;
            // Lua lists start at 1, layers at 0. A missing entry leaves its layer without a
            // bitmap, and the later images keep their own layers.
            if (GetIndex(i + 1)) {
                const TString image = PopString();
                bitmap = new TBitmap();
                bitmap->SetTexture(TTexture::Get(image, 0), scale);
                bitmap->SetName(TString::FormatString("image%d", i));
            }
            button->SetLayer(i);
            // A bitmap the button refuses still belongs to this function, so it is deleted here.
            if (bitmap != nullptr && !button->AddChild(bitmap, true)) delete bitmap;
        }
        lua_pop(L, 1);
    }

    if (!PlaceOrDiscard(button)) return 0;

    // The command is read only once the button is placed, so a discarded button never has an
    // action created for it.
    if (GetField("command", true)) {
        if (lua_isfunction(L, -1)) {
            button->SetAction(new TLuaAction(new TLuaFunctionRef(L)));
        } else {
            DebugLog("CreateButton: the command of %s is not a function", name.CStr());
            lua_pop(L, 1);
        }
    }
    button->SetLayer(-1);

    // Stores button->Init in the script table under "cleanup". The raw set relies on the table
    // being at index 1, as BeginCreator left it, with key and value on top.
    lua_pushstring(L, "cleanup");
    LuaPushMember(L, button, &TButton::Init);
    lua_rawset(L, 1);
    return 0;
}

int TWindowScript::CreateBitmap(lua_State* L)
{
    if (!BeginCreator(L)) return 0;
    TLuaStackGuard guard(L);

    const TString image = GetStringField("image", TString(""));
    const TString mask = GetStringField("mask", TString(""));
    const float scale = static_cast<float>(GetNumberField("scale", 1.0));
    const bool alpha = GetBoolField("alpha", false);
    const int mipmap = LuaNumberToInt(GetNumberField("mipmap", 0));
    int flags = alpha ? kGetAlpha : 0;
    if (mipmap != 0) flags |= kGetMipmaps;

    auto* bitmap = new TBitmap();
    bitmap->SetTexture(mask.IsEmpty() ? TTexture::Get(image, flags) : TTexture::GetMasked(image, mask, flags), scale);
    // The result can be ignored because nothing touches the bitmap afterwards.
    PlaceOrDiscard(bitmap);
    return 0;
}

bool TWindowScript::ShouldTranslateLabels() const
{
    TWindowManager* manager = TheWindowManager();
    return mTranslateLabels || (manager && manager->GetTranslateLabels());
}

int TWindowScript::CreateText(lua_State* L)
{
    if (!BeginCreator(L)) return 0;
    TLuaStackGuard guard(L);

    const TScriptFont font = ReadFont();
    // luaL_error does not return, so both font checks come before the text window is allocated.
    if (font.mName.IsEmpty()) luaL_error(L, "Font error: Font has no name!");
    if (font.mSize == 0) luaL_error(L, "Font error: Font has zero height!");
    const TString name = GetStringField("name", TString(""));
    TString label = GetStringField("label", TString(""));
    if (!label.IsEmpty() && ShouldTranslateLabels()) label = TranslateLabel(label);
    const int flags = LuaNumberToInt(GetNumberField("flags", 0));

    auto* text = new TText();
    if (!PlaceOrDiscard(text)) return 0;
    // Init needs the size that placement worked out. An empty window stays in its parent and on
    // the window stack, but gets no text.
    if (text->GetWidth() == 0 || text->GetHeight() == 0) {
        DebugLog("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name.CStr(),
                 label.CStr());
        return 0;
    }
    text->Init(label, text->GetWidth(), text->GetHeight(), flags, font.mName, font.mSize, font.mColor);
    return 0;
}

int TWindowScript::CreateTextEdit(lua_State* L)
{
    if (!BeginCreator(L)) return 0;
    TLuaStackGuard guard(L);

    const TScriptFont font = ReadFont();
    GetStringField("name", TString(""));
    const TString label = GetStringField("label", TString(""));
    const bool password = GetBoolField("password", false);
    const int length = LuaNumberToInt(GetNumberField("length", kEditDefaultLength));
    const TString ignore = GetStringField("ignore", TString(""));
    const int flags = LuaNumberToInt(GetNumberField("flags", 0));

    auto* edit = new TTextEdit();
    if (password) edit->SetPassword(true);
    if (!PlaceOrDiscard(edit)) return 0;
    // As in CreateText, the size is known only after placement. The label goes in untranslated,
    // being editable content.
    edit->Init(label, edit->GetWidth(), edit->GetHeight(), flags, font.mName, font.mSize, font.mColor);
    edit->SetMaxLength(length);
    edit->SetRefusedCharacters(ignore);
    return 0;
}

int TWindowScript::GenericCreate(lua_State* L)
{
    if (!BeginCreator(L)) return 0;
    TLuaStackGuard guard(L);

    const TString typeName = GetStringField("typename", TString(""));
    // A name that was never registered gives a null creator, which is handled like a failed
    // creation.
    WindowCreator creator = mWindowTypes[typeName];
    TWindow* window = creator != nullptr ? TWindow::CreateWindow(creator) : nullptr;
    // Like a refused window, a missing one takes its place on the stack: the library pops
    // once for every window table, and the table's children go nowhere.
    if (window == nullptr) {
        PushWindow(nullptr);
        return 0;
    }
    if (!PlaceOrDiscard(window)) return 0;
    // OnCreate runs last, so the window already has its parent, name, position and size.
    window->OnCreate();
    return 0;
}

// Defines a Lua function named after the type, so that a script can write Gauge{...} for a type
// "Gauge"; the call tags the table for GenericCreate and passes it to Window. The name is pasted
// into Lua source, so it must be a valid Lua identifier. Registering a name again replaces both
// the function and the creator.
void TWindowScript::RegisterWindowType(const TString& typeName, WindowCreator creator)
{
    const char* name = typeName.CStr();
    const TString constructor = TString::FormatString(
        "function %s( table )\tCreating( '%s', table );\ttable.create=GenericCreate;\ttable.typename='%s';\n"
        "\treturn Window(table);end;",
        name, name, name);
    lua_dostring(GetState(), constructor.CStr());
    mWindowTypes[typeName] = creator;
}
