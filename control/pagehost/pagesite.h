// The page around the control: its client site, container, document and script window.
// Running a script here means printing it, one line per call.
#pragma once

#include "comlayer.h"

#include <cstdio>

namespace pagehost {

class TPageSite final : public com::IOleClientSite,
                        public com::IOleContainer,
                        public com::IHTMLDocument2,
                        public com::IHTMLWindow2 {
public:
    explicit TPageSite(std::FILE* out) : mOut(out) {}

    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override;
    uint32_t AddRef() override { return mRefs.Increment(); }
    uint32_t Release() override;

    com::HRESULT GetContainer(com::IOleContainer** container) override;
    com::HRESULT get_parentWindow(com::IHTMLWindow2** window) override;
    // Prints the code as one line (line breaks inside it become blanks).
    com::HRESULT execScript(com::BSTR code, com::BSTR language, com::TVariant* result) override;

private:
    ~TPageSite() = default;
    com::TRefCount mRefs;
    std::FILE* mOut;
};

} // namespace pagehost
