// The debug log: the engine's only diagnostic channel. Assertions never stop the program,
// they write a line and execution goes on.
#pragma once
#include "tstring.h"

// Sets the log to folder/logfile.txt (creating the folder, one level) and starts it afresh.
// Until then, and whenever the file cannot be opened, lines go to standard error.
void StartLog(const char* folder);

// The current log file's path; empty before StartLog.
TString GetLogPath();

// Appends one line: the local time as ctime wrote it, ": ", the formatted message.
// Safe from any thread; each line is written whole.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "TRACE:" + the qualified function name taken from prettyFunction + " file, line".
void TraceLine(const char* prettyFunction, const char* file, int line);

// Called by shared-pointer code on a failure it cannot raise (a failed count allocation, a
// strong pointer from an expired weak one): logs the failure and an assertion line, then returns.
void SharedPointerFailure(const char* failure, const char* description);

#define ASSERT(condition)                                                              \
    do {                                                                               \
        if (__builtin_expect(!(condition), 0))                                         \
            DebugLog("ASSERT(%s) FAILED!! %s, %d", #condition, __FILE__, __LINE__);     \
    } while (0)

#define TRACE() TraceLine(__PRETTY_FUNCTION__, __FILE__, __LINE__)
