// The movie host: plays a splash movie over the game window. No movie player exists on this
// platform, so Play always fails and the callers show their still image instead.
#pragma once
#include "tstring.h"

class TFlashHost {
public:
    // Keeps the movie path; no windows yet.
    explicit TFlashHost(const char* moviePath);
    // Stop, then forget the path.
    virtual ~TFlashHost();
    TFlashHost(const TFlashHost&) = delete;
    TFlashHost& operator=(const TFlashHost&) = delete;

    // Starts the movie; false when it cannot play (always here: there is no player).
    bool Play(bool loop);
    // False: nothing ever plays.
    bool IsPlaying();
    // Clears the window manager's movie flag.
    void Stop();

    // Property access of the movie control; false without one.
    bool SetProperty(const char* name, const char* text);
    bool SetProperty(const char* name, bool value);
    bool SetProperty(const char* name, int value);
    bool GetProperty(const char* name, bool* boolValue, int* intValue);

    const TString& GetMoviePath() const { return mMoviePath; }

private:
    TString mMoviePath;
};
