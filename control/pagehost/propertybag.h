// The page's parameters for the control, from Name=Value arguments.
#pragma once

#include "comlayer.h"

#include <map>
#include <string>

namespace pagehost {

class TPageBag final : public com::IPropertyBag {
public:
    TPageBag() = default;
    // Adds "Name=Value"; false when the text has no '=' or no name.
    bool AddAssignment(const std::string& assignment);
    // The value held under `name`, if any.
    const std::u16string* Find(const std::u16string& name) const;

    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override;
    uint32_t AddRef() override { return mRefs.Increment(); }
    uint32_t Release() override;
    com::HRESULT Read(const char16_t* name, com::TVariant* value, com::IErrorLog* errorLog) override;
    com::HRESULT Write(const char16_t* name, const com::TVariant* value) override;

private:
    ~TPageBag() = default;
    com::TRefCount mRefs;
    std::map<std::u16string, std::u16string> mValues;
};

} // namespace pagehost
