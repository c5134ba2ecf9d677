// Result codes of the software display device. They keep the values and meanings the display
// code was written against (a lost surface, no video memory left, a blit still running, ...),
// so the recovery logic can tell one failure from another.
#pragma once
#include <cstdint>

namespace sys {

using DisplayResult = int32_t;

constexpr DisplayResult MakeResult(uint32_t bits)
{
    return static_cast<DisplayResult>(bits);
}

// True for every success and information code.
constexpr bool Succeeded(DisplayResult result)
{
    return result >= 0;
}
constexpr bool Failed(DisplayResult result)
{
    return result < 0;
}

constexpr DisplayResult kResultOk = 0;
constexpr DisplayResult kResultFalse = 1;

// Shared by every device.
constexpr DisplayResult kErrUnsupported = MakeResult(0x80004001u);
constexpr DisplayResult kErrNoInterface = MakeResult(0x80004002u);
constexpr DisplayResult kErrInvalidPointer = MakeResult(0x80004003u);
constexpr DisplayResult kErrGeneric = MakeResult(0x80004005u);
constexpr DisplayResult kErrOutOfMemory = MakeResult(0x8007000Eu);
constexpr DisplayResult kErrInvalidParams = MakeResult(0x80070057u);

// Surfaces and display modes.
constexpr DisplayResult kErrInvalidObject = MakeResult(0x88760082u);
constexpr DisplayResult kErrInvalidPixelFormat = MakeResult(0x88760091u);
constexpr DisplayResult kErrInvalidRect = MakeResult(0x88760096u);
constexpr DisplayResult kErrOutOfVideoMemory = MakeResult(0x8876017Cu);
constexpr DisplayResult kErrSurfaceBusy = MakeResult(0x887601AEu);
constexpr DisplayResult kErrSurfaceLost = MakeResult(0x887601C2u);
constexpr DisplayResult kErrNoExclusiveMode = MakeResult(0x887600E1u);
constexpr DisplayResult kErrNotFound = MakeResult(0x887600FFu);
constexpr DisplayResult kErrWasStillDrawing = MakeResult(0x8876021Cu);
constexpr DisplayResult kErrExclusiveModeAlreadySet = MakeResult(0x88760245u);
constexpr DisplayResult kErrNotLocked = MakeResult(0x88760248u);
constexpr DisplayResult kErrWrongMode = MakeResult(0x8876024Bu);

// Scenes of the 3D device.
constexpr DisplayResult kErrSceneInScene = MakeResult(0x887602F8u);
constexpr DisplayResult kErrSceneNotInScene = MakeResult(0x887602F9u);
constexpr DisplayResult kErrSceneBeginFailed = MakeResult(0x887602FAu);
constexpr DisplayResult kErrSceneEndFailed = MakeResult(0x887602FBu);

// Sound buffers.
constexpr DisplayResult kErrSoundAllocated = MakeResult(0x8878000Au);
constexpr DisplayResult kErrSoundNoDriver = MakeResult(0x88780078u);
constexpr DisplayResult kErrSoundBufferLost = MakeResult(0x88780096u);

} // namespace sys
