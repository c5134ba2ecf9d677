// The module's entry points: the class factory and the unload check.
#include "module.h"
#include "gameprocess.h"
#include "quorvelcontrol.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>

namespace quorvelctl {
namespace {

// Live factories and controls together; `DllCanUnloadNow` agrees only when this and `gLocks` are
// both zero.
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};

// Makes controls for the host. It counts as a module object itself, so the module stays loaded
// while a host holds only the factory. The private destructor leaves `Release` as the way to end
// it.
class TClassFactory final : public com::IClassFactory {
public:
    TClassFactory() { ModuleObjectCreated(); }

    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override
    {
        if (!object)
            return com::E_POINTER;
        *object = nullptr;
        if (!(iid == com::IID_IClassFactory) && !(iid == com::IID_IUnknown))
            return com::E_NOINTERFACE;
        *object = static_cast<com::IClassFactory*>(this);
        AddRef();
        return com::S_OK;
    }
    uint32_t AddRef() override { return mRefs.Increment(); }
    uint32_t Release() override
    {
        // The count is copied out because `mRefs` is gone after the delete.
        const uint32_t left = mRefs.Decrement();
        if (left == 0)
            delete this;
        return left;
    }
    com::HRESULT CreateInstance(com::IUnknown* outer, const com::TGuid& iid, void** object) override
    {
        if (!object)
            return com::E_POINTER;
        *object = nullptr;
        if (outer)
            return com::CLASS_E_NOAGGREGATION;
        auto* control = new CQuillfenQuorvelControl(TLaunchSettings{GameProgramBesideModule()});
        const com::HRESULT hr = control->QueryInterface(iid, object);
        // Drops the creation reference. After a successful query the caller's reference keeps the
        // control alive; after a failed one this call frees it.
        control->Release();
        return hr;
    }
    com::HRESULT LockServer(bool lock) override
    {
        gLocks += lock ? 1 : -1;
        return com::S_OK;
    }

private:
    ~TClassFactory() { ModuleObjectDestroyed(); }
    com::TRefCount mRefs;
};

} // namespace

void ModuleObjectCreated()
{
    ++gObjects;
}

void ModuleObjectDestroyed()
{
    --gObjects;
}

// Looks up the address of one of the module's own functions, which gives the module's file and not
// the host program's. `realpath` then resolves links, so the game is sought beside the real file
// and not beside a link to it.
std::string ModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return {};
    return resolved;
}

// A module at "/a/b/control.so" gives "/a/b/quorvelctl/quorvel". An unknown module path gives an
// empty program path, never a relative one.
std::string GameProgramBesideModule()
{
    const std::string module = ModulePath();
    if (module.empty())
        return {};
    return FolderOf(module) + "/quorvelctl/quorvel";
}

} // namespace quorvelctl

extern "C" {

com::HRESULT DllGetClassObject(const com::TGuid& classId, const com::TGuid& iid, void** object)
{
    if (!object)
        return com::E_POINTER;
    *object = nullptr;
    if (!(classId == quorvelctl::CLSID_QuillfenQuorvelControl))
        return com::CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new quorvelctl::TClassFactory();
    const com::HRESULT hr = factory->QueryInterface(iid, object);
    // As in `CreateInstance`, only a reference gained by the query outlives this call.
    factory->Release();
    return hr;
}

com::HRESULT DllCanUnloadNow()
{
    return (quorvelctl::gObjects == 0 && quorvelctl::gLocks == 0) ? com::S_OK : com::S_FALSE;
}

} // extern "C"
