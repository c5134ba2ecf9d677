/*
 * Reads numbers and names out of data-file text without depending on the locale. The integer and
 * float readers share SkipToNumber and then std::from_chars, which stops at the first character
 * that doesn't fit. The attribute readers add the null-element case.
 */
#include "data/datatext.h"

#include "saturate.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace {

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Skips blanks and a '+' (from_chars takes only '-').
const char* SkipToNumber(const char* text)
{
    while (IsBlank(*text))
        ++text;
    // In "+-5" the '+' stays, so from_chars fails on it and the result is 0 rather than -5.
    if (*text == '+' && text[1] != '-' && text[1] != '+')
        ++text;
    return text;
}

} // namespace

// Parses as long long first, then clamps: " +12px" gives 12 and "-99999999999" gives INT_MIN. Text
// too long even for long long is clamped by its sign.
int DataTextToInt(const char* text)
{
    if (!text)
        return 0;
    const char* start = SkipToNumber(text);
    const char* end = start + std::strlen(start);
    long long value = 0;
    const auto result = std::from_chars(start, end, value);
    if (result.ec == std::errc::result_out_of_range)
        return *start == '-' ? INT_MIN : INT_MAX;
    if (result.ec != std::errc())
        return 0;
    return SaturateCast<int>(value);
}

float DataTextToFloat(const char* text)
{
    if (!text)
        return 0.0f;
    const char* start = SkipToNumber(text);
    const char* end = start + std::strlen(start);
    double value = 0.0;
    const auto result = std::from_chars(start, end, value, std::chars_format::general);
    if (result.ec != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

bool IsSafeDataName(const char* name)
{
    if (!name || !*name)
        return false;
    const size_t length = std::strlen(name);
    if (length > static_cast<size_t>(kMaxDataNameChars))
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // Neither slash nor a colon is in the accepted set, so a name can't add a folder level. Dots
    // inside a name such as "a..b" pass.
    for (const char* at = name; *at; ++at) {
        const char ch = *at;
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool digit = ch >= '0' && ch <= '9';
        if (!letter && !digit && ch != '_' && ch != '-' && ch != '.')
            return false;
    }
    return true;
}

int IntAttribute(const TXmlNode* node, const char* name)
{
    return node ? DataTextToInt(node->GetAttribute(name)) : 0;
}

float FloatAttribute(const TXmlNode* node, const char* name)
{
    return node ? DataTextToFloat(node->GetAttribute(name)) : 0.0f;
}

// The attribute is read as an integer, so "2500.7" counts as 2500 and gives 2.5 seconds.
float MsAttributeSeconds(const TXmlNode* node, const char* name)
{
    return static_cast<float>(IntAttribute(node, name)) * kSecondsPerMs;
}
