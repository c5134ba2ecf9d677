// The log line of a failing sound device call: the error's name, source file and line.
#pragma once
#include "debug.h"
#include "sys/audio.h"

#define LOG_SOUND_ERROR(result) \
    DebugLog("DX Error: %s, File %s, Line %d", sys::AudioResultName(result), __FILE__, __LINE__)
