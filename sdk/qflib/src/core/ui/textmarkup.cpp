/*
 * Turns the text between a '<' and the next '>' into a tag kind, and attribute text into numbers
 * or colours. ReadTag comes first and fills a TTag; FindAttribute then scans that tag's text from
 * nameEnd, and ParseInteger or ParseColour convert the string it finds. No state is kept between
 * calls, and a false return leaves the output argument as it was.
 */
#include "core/ui/textmarkup.h"

#include <cstring>

namespace textmarkup {

namespace {

struct TTagName {
    const char* name;
    TTagKind kind;
};

// Tested in this order, and a tag matches when its text begins with the name, so "br" must
// come before "b".
constexpr TTagName kTagNames[] = {
    {"br", TTagKind::kBreak},         {"/p", TTagKind::kEndParagraph}, {"a", TTagKind::kLink},
    {"/a", TTagKind::kEndLink},       {"b", TTagKind::kBold},          {"/b", TTagKind::kEndBold},
    {"i", TTagKind::kItalic},         {"/i", TTagKind::kEndItalic},    {"u", TTagKind::kUnderline},
    {"/u", TTagKind::kEndUnderline},  {"cursor", TTagKind::kCursor},   {"center", TTagKind::kCenter},
    {"left", TTagKind::kLeft},        {"right", TTagKind::kRight},     {"/center", TTagKind::kEndCenter},
    {"/left", TTagKind::kEndLeft},    {"/right", TTagKind::kEndRight}, {"font", TTagKind::kFont},
    {"/font", TTagKind::kEndFont},    {"outline", TTagKind::kOutline}, {"/outline", TTagKind::kEndOutline},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool ReadTag(const char* text, int length, int position, int maxChars, TTag& tag)
{
    // The search starts after the '<', so "<>" is a tag with empty text and length 2.
    const void* found = std::memchr(text + position + 1, '>', static_cast<size_t>(length - position - 1));
    if (found == nullptr)
        return false;
    const int close = static_cast<int>(static_cast<const char*>(found) - text);
    const int inner = close - position - 1;
    // Only the interpreted text is cut. With 10 characters inside and maxChars 4, text holds 4
    // characters but length is 12, so the caller still steps over the whole tag.
    tag.text.assign(text + position + 1, static_cast<size_t>(inner < maxChars ? inner : maxChars));
    tag.length = close - position + 1;

    // The name is matched against the text without blanks outside quotes.
    std::string compact;
    bool quoted = false;
    for (char c : tag.text) {
        if (IsQuote(c))
            quoted = !quoted;
        if (quoted || !IsBlank(c))
            compact += c;
    }
    tag.kind = TTagKind::kUnknown;
    tag.nameEnd = 0;
    for (const TTagName& entry : kTagNames) {
        // A text shorter than the name compares unequal, so an empty tag stays kUnknown.
        if (compact.compare(0, std::strlen(entry.name), entry.name) != 0)
            continue;
        tag.kind = entry.kind;
        size_t at = 0;
        while (at < tag.text.size() && IsBlank(tag.text[at]))
            ++at;
        // Counted in the original text, not in compact: " font size" has one leading blank, so
        // nameEnd is 1 + 4 = 5.
        tag.nameEnd = at + std::strlen(entry.name);
        break;
    }
    return true;
}

bool FindAttribute(const TTag& tag, const char* name, std::string& value)
{
    const std::string& s = tag.text;
    size_t at = tag.nameEnd;
    while (at < s.size()) {
        while (at < s.size() && IsBlank(s[at]))
            ++at;
        const size_t nameStart = at;
        while (at < s.size() && !IsBlank(s[at]) && s[at] != '=' && !IsQuote(s[at]))
            ++at;
        const std::string attribute = s.substr(nameStart, at - nameStart);
        while (at < s.size() && IsBlank(s[at]))
            ++at;
        // A word without '=' ends the whole search: in font bold size="3", looking for size fails
        // at bold.
        if (at >= s.size() || s[at] != '=')
            return false;
        ++at;
        while (at < s.size() && IsBlank(s[at]))
            ++at;
        if (at >= s.size() || !IsQuote(s[at]))
            return false;
        const char quote = s[at++];
        // Only the same kind of quote closes the value, so the other kind may appear inside it.
        const size_t valueEnd = s.find(quote, at);
        if (valueEnd == std::string::npos)
            return false;
        // The comparison is case-sensitive, and the first of several equal names wins.
        if (attribute == name) {
            value = s.substr(at, valueEnd - at);
            return true;
        }
        at = valueEnd + 1;
    }
    return false;
}

bool ParseInteger(const std::string& value, int& out)
{
    constexpr long kLimit = 1L << 24;  // far beyond any size, pad or id a text uses
    size_t at = 0;
    const bool negative = !value.empty() && (value[0] == '-' || value[0] == '+') ? value[at++] == '-' : false;
    // Rejects an empty value as well as a lone sign.
    if (at >= value.size())
        return false;
    long result = 0;
    for (; at < value.size(); ++at) {
        if (value[at] < '0' || value[at] > '9')
            return false;
        result = result * 10 + (value[at] - '0');
        // Clamping after each digit bounds the next product to 167772169, which fits even a 32-bit
        // long, so long digit strings saturate instead of overflowing.
        if (result > kLimit)
            result = kLimit;
    }
    out = static_cast<int>(negative ? -result : result);
    return true;
}

bool ParseColour(const std::string& value, TColor& out)
{
    const size_t start = !value.empty() && value[0] == '#' ? 1 : 0;
    // The exact length keeps the indexing below in range: "#ff8000" has start 1 and size 7.
    if (value.size() != start + 6)
        return false;
    float components[3];
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(value[start + 2 * i]);
        const int low = HexDigit(value[start + 2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The pair "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        components[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = TColor{components[0], components[1], components[2], 1.0f};
    return true;
}

} // namespace textmarkup
