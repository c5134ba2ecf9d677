// The tags of the text markup: reading one tag and its name="value" attributes.
#pragma once
#include "displayhandler.h"

#include <string>

namespace textmarkup {

enum class TTagKind {
    kBreak, kEndParagraph, kLink, kEndLink, kBold, kEndBold, kItalic, kEndItalic, kUnderline, kEndUnderline,
    kCursor, kCenter, kLeft, kRight, kEndCenter, kEndLeft, kEndRight, kFont, kEndFont, kOutline, kEndOutline,
    kUnknown,
};

struct TTag {
    TTagKind kind = TTagKind::kUnknown;
    std::string text;   // as written between the angle brackets, cut to the interpreted length
    size_t nameEnd = 0; // where the attributes begin in text
    int length = 0;     // bytes consumed, both brackets included
};

// Reads the tag that starts at text[position] ('<'); false when no '>' follows (plain text).
bool ReadTag(const char* text, int length, int position, int maxChars, TTag& tag);

// The value of the attribute name="value" (or 'value'); false when the tag has none.
bool FindAttribute(const TTag& tag, const char* name, std::string& value);

// An integer value (optional sign, digits); false when it is not one.
bool ParseInteger(const std::string& value, int& out);

// Six hexadecimal digits rrggbb, optionally after '#'; alpha 1. False when malformed.
bool ParseColour(const std::string& value, TColor& out);

} // namespace textmarkup
