// What the display code asks of the platform (Parts of TPlatform and its data), behind one seam,
// so that the display handler and textures can run in tests without a whole platform.
#pragma once
#include <cstdint>

#include "tstring.h"

class TDisplayHandler;

class TDisplayEnvironment {
public:
    virtual ~TDisplayEnvironment() = default;

    // The game runs inside a host window.
    virtual bool IsEmbedded() const = 0;
    // Host client width x 0.00125 when embedded, else 1.
    virtual float GetDisplayScale() const = 0;
    // Between TPlatform::Begin2d and End2d.
    virtual bool IsIn2d() const = 0;
    // Engine milliseconds.
    virtual int32_t GetTime() const = 0;
    // The application has the system's activation.
    virtual bool IsApplicationActive() const = 0;
    // The path under which the file opens (as given, then under the assets folder), else "".
    virtual TString FindFile(const char* name) const = 0;
    // Every live asset drops, or rebuilds, its device objects.
    virtual void ReleaseAssets() = 0;
    virtual void RestoreAssets() = 0;
    // A display mode was set (the event pump reports a display reset).
    virtual void SetDisplayResetPending() = 0;
    // The platform's display handler, or null.
    virtual TDisplayHandler* GetDisplayHandler() const = 0;
};

// The environment in force: the one set by SetDisplayEnvironment, else the platform's.
TDisplayEnvironment& DisplayEnvironment();
// Replaces the environment (tests); null restores the platform's. The caller keeps ownership.
void SetDisplayEnvironment(TDisplayEnvironment* environment);
