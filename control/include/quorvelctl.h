// The browser control's public face: its class, its scriptable interface and the module's
// entry points, for the pages (hosts) that load it.
#pragma once

#include "comlayer.h"

namespace quorvelctl {

inline constexpr com::TGuid CLSID_QuillfenQuorvelControl = {0x4F1C2B60, 0x93A7, 0x4D58, {0xA2, 0x6E, 0x5B, 0x0D, 0x71, 0xC4, 0x38, 0x9A}};
inline constexpr com::TGuid IID_IQuillfenQuorvelControl = {0x4F1C2B61, 0x93A7, 0x4D58, {0xA2, 0x6E, 0x5B, 0x0D, 0x71, 0xC4, 0x38, 0x9A}};
inline constexpr com::TGuid LIBID_activex = {0x4F1C2B62, 0x93A7, 0x4D58, {0xA2, 0x6E, 0x5B, 0x0D, 0x71, 0xC4, 0x38, 0x9A}};
inline constexpr com::TGuid APPID_activex = {0x4F1C2B63, 0x93A7, 0x4D58, {0xA2, 0x6E, 0x5B, 0x0D, 0x71, 0xC4, 0x38, 0x9A}};

// Dispatch ids of the scriptable methods.
enum EDispId : int32_t {
    kDispGameContinue = 1,
    kDispGameMenu,
    kDispMuteOn,
    kDispMuteOff,
    kDispPauseOn,
    kDispPauseOff,
    kDispGameStart,
    kDispRestartGame,
    kDispSessionStart,
    kDispLoadGame,
    kDispCustomReturn,
};

// The page's commands; each forwards one command code to the game.
struct IQuillfenQuorvelControl : com::IDispatch {
    virtual com::HRESULT GameContinue(com::BSTR xml) = 0;
    virtual com::HRESULT GameMenu() = 0;
    virtual com::HRESULT MuteOn() = 0;
    virtual com::HRESULT MuteOff() = 0;
    virtual com::HRESULT PauseOn() = 0;
    virtual com::HRESULT PauseOff() = 0;
    virtual com::HRESULT GameStart() = 0;
    virtual com::HRESULT RestartGame() = 0;
    virtual com::HRESULT SessionStart() = 0;
    virtual com::HRESULT LoadGame() = 0;
    virtual com::HRESULT CustomReturn(com::BSTR xml) = 0;
protected:
    ~IQuillfenQuorvelControl() = default;
};

} // namespace quorvelctl

// The module's entry points, looked up by name after loading.
#define QUORVELCTL_EXPORT __attribute__((visibility("default")))
extern "C" {
QUORVELCTL_EXPORT com::HRESULT DllGetClassObject(const com::TGuid& classId, const com::TGuid& iid, void** object);
QUORVELCTL_EXPORT com::HRESULT DllCanUnloadNow();
QUORVELCTL_EXPORT com::HRESULT DllRegisterServer();
QUORVELCTL_EXPORT com::HRESULT DllUnregisterServer();
}

// Their types, for a host that looks them up.
using TDllGetClassObject = com::HRESULT (*)(const com::TGuid&, const com::TGuid&, void**);
using TDllCanUnloadNow = com::HRESULT (*)();
