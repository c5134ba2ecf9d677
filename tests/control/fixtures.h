// Helpers of the control's tests: scratch folders, stand-in games, a page and a bag.
#pragma once

#include "comlayer.h"
#include "quorvelcontrol.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ctltest {

namespace fs = std::filesystem;

// A scratch folder laid out like an installed control: <root>/quorvelctl/quorvel is the game.
class TGameFolder {
public:
    TGameFolder();
    ~TGameFolder();
    fs::path Root() const { return mRoot; }
    fs::path GameFolder() const { return mRoot / "quorvelctl"; }
    fs::path GameProgram() const { return GameFolder() / "quorvel"; }
    // The game is a shell script with this body.
    void UseScript(const std::string& body) const;
    // The game is the channel-speaking test game.
    void UseTestGame() const;
private:
    fs::path mRoot;
};

std::string ReadText(const fs::path& path);
std::vector<std::string> ReadLines(const fs::path& path);

// One record as the game's side reads it: message, first and second parameter.
struct TRecord {
    uint32_t mMessage, mWParam, mLParam;
    bool operator==(const TRecord&) const = default;
};
std::vector<TRecord> ReadRecords(const fs::path& path);

// A property bag that notes what the control writes into it.
class TTestBag final : public com::IPropertyBag {
public:
    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override;
    uint32_t AddRef() override { return mRefs.Increment(); }
    uint32_t Release() override;
    com::HRESULT Read(const char16_t* name, com::TVariant* value, com::IErrorLog* errorLog) override;
    com::HRESULT Write(const char16_t* name, const com::TVariant* value) override;

    std::map<std::u16string, std::u16string> mValues;
    std::vector<std::u16string> mWritten;
private:
    com::TRefCount mRefs;
};

// A page whose script window notes every script it is asked to run.
class TTestPage final : public com::IOleClientSite, public com::IOleContainer, public com::IHTMLDocument2,
                        public com::IHTMLWindow2 {
public:
    com::HRESULT QueryInterface(const com::TGuid& iid, void** object) override;
    uint32_t AddRef() override { return mRefs.Increment(); }
    uint32_t Release() override;
    com::HRESULT GetContainer(com::IOleContainer** container) override;
    com::HRESULT get_parentWindow(com::IHTMLWindow2** window) override;
    com::HRESULT execScript(com::BSTR code, com::BSTR language, com::TVariant* result) override;

    std::vector<std::string> mScripts;
private:
    com::TRefCount mRefs;
};

using TControlPtr = com::TComPtr<quorvelctl::CQuillfenQuorvelControl>;
// A control that starts the game of `folder`.
TControlPtr MakeControl(const TGameFolder& folder, int stopTimeoutMs = quorvelctl::kStopGameTimeoutMs);
// Runs the control's messages until `done` holds; false after `limitMs` (a deadline against
// hanging, far above what the waits need).
bool PumpUntil(quorvelctl::CQuillfenQuorvelControl& control, const std::function<bool()>& done,
               int limitMs = 20000);

} // namespace ctltest
