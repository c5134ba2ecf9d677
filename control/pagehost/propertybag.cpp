/*
 * Keeps the page's parameters in one map of UTF-16 names and values and offers them as a COM
 * property bag. AddAssignment fills the map from UTF-8 arguments; Read and Write then work on the
 * same entries. Names must match exactly, including case.
 */
#include "propertybag.h"
#include "utf.h"

namespace pagehost {

bool TPageBag::AddAssignment(const std::string& assignment)
{
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    // The first '=' splits: "A=B=C" stores "B=C" under "A", and "A=" stores an empty text. A
    // repeated name replaces the earlier value.
    mValues[Utf8ToUtf16(assignment.substr(0, equals))] = Utf8ToUtf16(assignment.substr(equals + 1));
    return true;
}

const std::u16string* TPageBag::Find(const std::u16string& name) const
{
    const auto it = mValues.find(name);
    return it == mValues.end() ? nullptr : &it->second;
}

com::HRESULT TPageBag::QueryInterface(const com::TGuid& iid, void** object)
{
    if (!object)
        return com::E_POINTER;
    *object = nullptr;
    if (!(iid == com::IID_IPropertyBag) && !(iid == com::IID_IUnknown))
        return com::E_NOINTERFACE;
    *object = static_cast<com::IPropertyBag*>(this);
    AddRef();
    return com::S_OK;
}

uint32_t TPageBag::Release()
{
    const uint32_t left = mRefs.Decrement();
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT TPageBag::Read(const char16_t* name, com::TVariant* value, com::IErrorLog*)
{
    if (!name || !value)
        return com::E_POINTER;
    const auto it = mValues.find(name);
    // For an unknown name the caller's variant stays as it was.
    if (it == mValues.end())
        return com::E_INVALIDARG;
    *value = com::TVariant{com::TVariant::kText, it->second};
    return com::S_OK;
}

com::HRESULT TPageBag::Write(const char16_t* name, const com::TVariant* value)
{
    if (!name || !value)
        return com::E_POINTER;
    // The text is taken whatever kind the variant has.
    mValues[name] = value->mText;
    return com::S_OK;
}

} // namespace pagehost
