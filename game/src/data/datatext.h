// Numbers in the game's data files, read as the runtime library's decimal conversions read them:
// leading blanks, then as much of the text as forms a number; anything else reads as 0.
#pragma once
#include "tstring.h"
#include "xml.h"

constexpr float kSecondsPerMs = 0.001f;  // configuration times are milliseconds

// Decimal integer (optional sign, digits); out-of-range values are clamped to the int range.
int DataTextToInt(const char* text);
inline int DataTextToInt(const TString& text) { return DataTextToInt(text.CStr()); }

// Decimal number (optional sign, digits, fraction, exponent).
float DataTextToFloat(const char* text);
inline float DataTextToFloat(const TString& text) { return DataTextToFloat(text.CStr()); }

constexpr int kMaxDataNameChars = 127;  // longest name a data file may give to a path

// True when a name from a data file (a type, layout or picture name) is safe to place inside a
// path: 1 to 127 letters, digits, '_', '-' or '.', and not "." or "..".
bool IsSafeDataName(const char* name);
inline bool IsSafeDataName(const TString& name) { return IsSafeDataName(name.CStr()); }

// An attribute of an element read as DataTextToInt or DataTextToFloat; 0 for a null element.
int IntAttribute(const TXmlNode* node, const char* name);
float FloatAttribute(const TXmlNode* node, const char* name);
// An attribute of integer milliseconds, in seconds.
float MsAttributeSeconds(const TXmlNode* node, const char* name);
