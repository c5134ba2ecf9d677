// A minimal COM-style object layer: reference-counted interfaces found by GUID, a class
// factory, dispatch by name and id, a property bag and the page objects a control reaches
// through its client site. Hosts and controls built with the same compiler share it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace com {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }

struct TGuid {
    uint32_t mData1;
    uint16_t mData2;
    uint16_t mData3;
    uint8_t mData4[8];
};
inline bool operator==(const TGuid& a, const TGuid& b)
{
    if (a.mData1 != b.mData1 || a.mData2 != b.mData2 || a.mData3 != b.mData3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.mData4[i] != b.mData4[i])
            return false;
    return true;
}
// The registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
std::string GuidToString(const TGuid& guid);

// A text is a zero-terminated string of 16-bit units; a missing text is null.
using BSTR = const char16_t*;

// What crosses a dispatch call or a property bag: nothing or a text.
struct TVariant {
    enum EType { kEmpty, kText };
    EType mType = kEmpty;
    std::u16string mText;
};

// Window handles are the window system's ids (X11 window ids); 0 is none.
using WindowHandle = uint64_t;

struct TRect {
    int mLeft, mTop, mRight, mBottom;
};

struct IUnknown {
    virtual HRESULT QueryInterface(const TGuid& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const TGuid& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
protected:
    ~IClassFactory() = default;
};

struct IDispatch : IUnknown {
    // Finds the dispatch id of a member by name (names compare without regard to case).
    virtual HRESULT GetIDsOfNames(const char16_t* name, int32_t* dispId) = 0;
    // Calls the member `dispId` with `argCount` arguments in call order.
    virtual HRESULT Invoke(int32_t dispId, const TVariant* args, uint32_t argCount, TVariant* result) = 0;
protected:
    ~IDispatch() = default;
};

struct IErrorLog : IUnknown {
    virtual HRESULT AddError(const char16_t* propName, HRESULT error) = 0;
protected:
    ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown {
    // Reads a property; fails when the bag has no such name.
    virtual HRESULT Read(const char16_t* name, TVariant* value, IErrorLog* errorLog) = 0;
    virtual HRESULT Write(const char16_t* name, const TVariant* value) = 0;
protected:
    ~IPropertyBag() = default;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(TGuid* classId) = 0;
protected:
    ~IPersist() = default;
};

struct IPersistPropertyBag : IPersist {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) = 0;
    virtual HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) = 0;
protected:
    ~IPersistPropertyBag() = default;
};

// The page window's script runner.
struct IHTMLWindow2 : IUnknown {
    // Runs `code` in `language` (null: the page's default script language).
    virtual HRESULT execScript(BSTR code, BSTR language, TVariant* result) = 0;
protected:
    ~IHTMLWindow2() = default;
};

struct IHTMLDocument2 : IUnknown {
    virtual HRESULT get_parentWindow(IHTMLWindow2** window) = 0;
protected:
    ~IHTMLDocument2() = default;
};

struct IOleContainer : IUnknown {
protected:
    ~IOleContainer() = default;
};

struct IOleClientSite : IUnknown {
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
protected:
    ~IOleClientSite() = default;
};

constexpr int32_t OLEIVERB_INPLACEACTIVATE = -5;

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    // In-place activation creates the control's window inside `parent` at `rect`.
    virtual HRESULT DoVerb(int32_t verb, IOleClientSite* site, WindowHandle parent, const TRect* rect) = 0;
    // Ends the object's work: its window and everything it started.
    virtual HRESULT Close() = 0;
protected:
    ~IOleObject() = default;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(WindowHandle* window) = 0;
protected:
    ~IOleWindow() = default;
};

struct IObjectSafety : IUnknown {
    virtual HRESULT GetInterfaceSafetyOptions(const TGuid& iid, uint32_t* supported, uint32_t* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(const TGuid& iid, uint32_t mask, uint32_t enabled) = 0;
protected:
    ~IObjectSafety() = default;
};
constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

// What a thread's message queue was: the host's loop waits until `GetWaitFd` is readable
// and then lets the object handle what arrived for its windows.
struct IMessageSource : IUnknown {
    virtual int GetWaitFd() = 0;
    virtual HRESULT DispatchMessages() = 0;
protected:
    ~IMessageSource() = default;
};

// Interface ids of the layer (values of our own).
inline constexpr TGuid IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TGuid IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TGuid IID_IDispatch = {0x7A3D0001, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x01}};
inline constexpr TGuid IID_IPersist = {0x7A3D0002, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x02}};
inline constexpr TGuid IID_IPersistPropertyBag = {0x7A3D0003, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x03}};
inline constexpr TGuid IID_IPropertyBag = {0x7A3D0004, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x04}};
inline constexpr TGuid IID_IErrorLog = {0x7A3D0005, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x05}};
inline constexpr TGuid IID_IOleObject = {0x7A3D0006, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x06}};
inline constexpr TGuid IID_IOleWindow = {0x7A3D0007, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x07}};
inline constexpr TGuid IID_IOleClientSite = {0x7A3D0008, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x08}};
inline constexpr TGuid IID_IOleContainer = {0x7A3D0009, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x09}};
inline constexpr TGuid IID_IHTMLDocument2 = {0x7A3D000A, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x0A}};
inline constexpr TGuid IID_IHTMLWindow2 = {0x7A3D000B, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x0B}};
inline constexpr TGuid IID_IObjectSafety = {0x7A3D000C, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x0C}};
inline constexpr TGuid IID_IMessageSource = {0x7A3D000D, 0x51C2, 0x4E07, {0x9B, 0x1E, 0x20, 0x6F, 0x3A, 0x11, 0x00, 0x0D}};

// Holds one reference to an interface and releases it when it goes.
template <typename T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(const TComPtr& other) : mPtr(other.mPtr) { if (mPtr) mPtr->AddRef(); }
    TComPtr(TComPtr&& other) noexcept : mPtr(other.mPtr) { other.mPtr = nullptr; }
    ~TComPtr() { Reset(); }
    TComPtr& operator=(TComPtr other) noexcept { std::swap(mPtr, other.mPtr); return *this; }

    // Takes over a reference the caller already holds.
    static TComPtr Attach(T* ptr) { TComPtr p; p.mPtr = ptr; return p; }
    void Reset() { if (mPtr) mPtr->Release(); mPtr = nullptr; }
    // The address to receive an out-parameter; what was held is released first.
    T** Receive() { Reset(); return &mPtr; }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    T* Get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }

    // Asks the held object for another interface.
    template <typename U>
    TComPtr<U> As(const TGuid& iid) const
    {
        TComPtr<U> other;
        if (mPtr)
            mPtr->QueryInterface(iid, other.ReceiveVoid());
        return other;
    }
private:
    T* mPtr = nullptr;
};

// Thread-safe reference count that starts at one reference.
class TRefCount {
public:
    uint32_t Increment() { return ++mCount; }
    uint32_t Decrement() { return --mCount; }
private:
    std::atomic<uint32_t> mCount{1};
};

} // namespace com
