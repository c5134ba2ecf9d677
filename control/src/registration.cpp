// Registering and unregistering the control's class in the registry store.
#include "module.h"
#include "quorvelctl.h"
#include "registrystore.h"

namespace quorvelctl {
namespace {

constexpr const char* kClassName = "CQuillfenQuorvelControl Object";
constexpr const char* kProgId = "activex.QuillfenQuorvelControl.1";
// The name without a version. Its CurVer entry leads to `kProgId`, so a new version must change
// both that name and the entry.
constexpr const char* kIndependentProgId = "activex.QuillfenQuorvelControl";
// The standard status bits of a visible, in-place activated, insertable control.
constexpr const char* kMiscStatus = "131473";

// Used for writing and for removing, so the two cannot disagree on the key.
std::string ClassKey()
{
    return "CLSID\\" + com::GuidToString(CLSID_QuillfenQuorvelControl);
}

std::string AppIdKey()
{
    return "AppID\\" + com::GuidToString(APPID_activex);
}

// Has to name every top-level key that `WriteEntries` makes. One added there and not here would
// survive unregistering.
void RemoveEntries(TRegistryStore& store)
{
    store.DeleteTree(kProgId);
    store.DeleteTree(kIndependentProgId);
    store.DeleteTree(ClassKey());
    store.DeleteTree(AppIdKey());
    store.DeleteTree("AppID\\activex.DLL");
}

// Links the names and the class both ways: each program name leads to the class id, and the class
// key leads back to both names. The results of the single writes are not checked here; the callers
// report only loading and saving.
void WriteEntries(TRegistryStore& store, const std::string& module)
{
    const std::string classId = com::GuidToString(CLSID_QuillfenQuorvelControl);
    const std::string appId = com::GuidToString(APPID_activex);

    store.SetValue(kProgId, "", kClassName);
    store.SetValue(std::string(kProgId) + "\\CLSID", "", classId);
    store.SetValue(kIndependentProgId, "", kClassName);
    store.SetValue(std::string(kIndependentProgId) + "\\CLSID", "", classId);
    store.SetValue(std::string(kIndependentProgId) + "\\CurVer", "", kProgId);

    const std::string key = ClassKey();
    store.SetValue(key, "", kClassName);
    store.SetValue(key, "AppID", appId);
    store.SetValue(key + "\\ProgID", "", kProgId);
    store.SetValue(key + "\\VersionIndependentProgID", "", kIndependentProgId);
    // The absolute path found at registration. If the module is moved, it has to be registered
    // again.
    store.SetValue(key + "\\InprocServer32", "", module);
    // In the apartment model, COM calls an object on the thread that created it, which suits a
    // control driven by the page thread's loop.
    store.SetValue(key + "\\InprocServer32", "ThreadingModel", "apartment");
    // The key carries no value; its presence alone marks the class as a control.
    store.CreateKey(key + "\\Control");
    // A module path followed by a resource number, as in "/a/b/control.so, 1".
    store.SetValue(key + "\\ToolboxBitmap32", "", module + ", 1");
    store.SetValue(key + "\\MiscStatus", "", "0");
    store.SetValue(key + "\\MiscStatus\\1", "", kMiscStatus);
    store.SetValue(key + "\\TypeLib", "", com::GuidToString(LIBID_activex));
    store.SetValue(key + "\\Version", "", "1.0");

    store.SetValue(AppIdKey(), "", "activex");
    // Leads from the module's name to the application id, whose own key is written just above.
    store.SetValue("AppID\\activex.DLL", "AppID", appId);
}

} // namespace
} // namespace quorvelctl

extern "C" {

com::HRESULT DllRegisterServer()
{
    using namespace quorvelctl;
    const std::string module = ModulePath();
    TRegistryStore store(TRegistryStore::DefaultPath());
    // Checked before any entry is removed, so an unknown module path or an unreadable store leaves
    // the earlier registration as it was.
    if (module.empty() || !store.Load())
        return com::E_FAIL;
    // The class's own key is replaced whole.
    RemoveEntries(store);
    // Follows the removal, so values left by an earlier registration do not mix with the new ones.
    WriteEntries(store, module);
    return store.Save() ? com::S_OK : com::E_FAIL;
}

// Needs no module path, because the keys are built from fixed names and ids.
com::HRESULT DllUnregisterServer()
{
    using namespace quorvelctl;
    TRegistryStore store(TRegistryStore::DefaultPath());
    if (!store.Load())
        return com::E_FAIL;
    // The changes count only once the store is saved, so a failed save is reported as a failed
    // call.
    RemoveEntries(store);
    return store.Save() ? com::S_OK : com::E_FAIL;
}

} // extern "C"
