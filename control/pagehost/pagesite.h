// The page around the control: its client site, container, document and script window.
// Running a script hands its code to the page's script runner.
#pragma once

#include "comlayer.h"

#include <functional>
#include <string>

namespace pagehost {

class TPageSite final : public com::IOleClientSite,
                        public com::IOleContainer,
                        public com::IHTMLDocument2,
                        public com::IHTMLWindow2 {
public:
    using TScriptRunner = std::function<void(const std::string& code)>;
    // `runner` gets each script as UTF-8 text.
    explicit TPageSite(TScriptRunner runner) : mRunner(std::move(runner)) {}

    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override;
    uint32_t AddRef() override { return mRefs.Increment(); }
    uint32_t Release() override;

    com::HRESULT GetContainer(com::IOleContainer** container) override;
    com::HRESULT get_parentWindow(com::IHTMLWindow2** window) override;
    com::HRESULT execScript(com::BSTR code, com::BSTR language, com::TVariant* result) override;

private:
    ~TPageSite() = default;
    com::TRefCount mRefs;
    TScriptRunner mRunner;
};

} // namespace pagehost
