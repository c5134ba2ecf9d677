/*
 * Plays the page towards the control as one object behind four interfaces with a single reference
 * count. From the site a caller reaches the container, the document and the script window, which
 * are all this same object. Script given to execScript runs at once, on the caller's thread,
 * through the runner.
 */
#include "pagesite.h"
#include "utf.h"

namespace pagehost {

com::HRESULT TPageSite::QueryInterface(const com::TGuid& iid, void** object)
{
    if (!object)
        return com::E_POINTER;
    *object = nullptr;
    // Each interface has its own address inside the object, so the cast must match the id.
    // IUnknown gets the IOleClientSite address every time, as COM identity requires.
    if (iid == com::IID_IOleClientSite || iid == com::IID_IUnknown)
        *object = static_cast<com::IOleClientSite*>(this);
    else if (iid == com::IID_IOleContainer)
        *object = static_cast<com::IOleContainer*>(this);
    else if (iid == com::IID_IHTMLDocument2)
        *object = static_cast<com::IHTMLDocument2*>(this);
    else if (iid == com::IID_IHTMLWindow2)
        *object = static_cast<com::IHTMLWindow2*>(this);
    if (!*object)
        return com::E_NOINTERFACE;
    AddRef();
    return com::S_OK;
}

uint32_t TPageSite::Release()
{
    const uint32_t left = mRefs.Decrement();
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT TPageSite::GetContainer(com::IOleContainer** container)
{
    if (!container)
        return com::E_POINTER;
    *container = this;
    // The caller owns this reference and must release it.
    AddRef();
    return com::S_OK;
}

com::HRESULT TPageSite::get_parentWindow(com::IHTMLWindow2** window)
{
    if (!window)
        return com::E_POINTER;
    *window = this;
    AddRef();
    return com::S_OK;
}

com::HRESULT TPageSite::execScript(com::BSTR code, com::BSTR, com::TVariant* result)
{
    if (!code)
        return com::E_POINTER;
    // No script value comes back, so the caller gets an empty variant.
    if (result)
        *result = com::TVariant{};
    if (mRunner)
        mRunner(Utf16ToUtf8(code));
    return com::S_OK;
}

} // namespace pagehost
