/*
 * Decides whether a text is exactly one of the permitted page calls. Three calls have no variable
 * part and are compared whole; the others are matched from left to right by a `TCallReader`, whose
 * steps each move `mPos` past what they matched. The final `AtEnd` refuses anything that follows
 * the call. Fields take only digits with an optional minus, or ASCII letters and digits, so a
 * field cannot contain the quote that closes the argument.
 */
#include "pagescriptcall.h"

#include <cstddef>

namespace quorvelctl {
namespace {

// Longest number (a sign and the digits of a 64-bit value) and mode name accepted.
constexpr std::size_t kMaxNumberChars = 20;
constexpr std::size_t kMaxModeChars = 64;

// Walks a text against a pattern of literal pieces and fields.
class TCallReader {
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit TCallReader(const std::string& text) : mText(text) {}

    // A mismatch leaves `mPos` where matching stopped. A failed reader therefore cannot try
    // another pattern, and each check makes its own.
    bool Literal(const char* piece)
    {
        for (std::size_t i = 0; piece[i]; ++i, ++mPos)
            if (mPos >= mText.size() || mText[mPos] != piece[i])
                return false;
        return true;
    }
    bool Number()
    {
        const std::size_t start = mPos;
        if (mPos < mText.size() && mText[mPos] == '-')
            ++mPos;
        const std::size_t digits = mPos;
        while (mPos < mText.size() && mText[mPos] >= '0' && mText[mPos] <= '9')
            ++mPos;
        // "-12" passes with two digits after the sign; "-" fails because `mPos` still equals
        // `digits`. Only the length is limited, not the value.
        return mPos > digits && mPos - start <= kMaxNumberChars;
    }
    bool Word()
    {
        const std::size_t start = mPos;
        while (mPos < mText.size() && IsWordChar(mText[mPos]))
            ++mPos;
        // The whole run is consumed before its length is tested, so 65 characters fail and are not
        // cut to 64.
        return mPos > start && mPos - start <= kMaxModeChars;
    }
    bool AtEnd() const { return mPos == mText.size(); }

private:
    static bool IsWordChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    const std::string& mText;
    std::size_t mPos = 0;
};

bool IsScoreCall(const std::string& text, const char* name)
{
    TCallReader r(text);
    return r.Literal(name) && r.Literal("(\"<game><score>") && r.Number() && r.Literal("</score><time>")
        && r.Number() && r.Literal("</time></game>\")") && r.AtEnd();
}

bool IsGameBreak(const std::string& text)
{
    TCallReader r(text);
    return r.Literal("GameBreak(\"<data><breakpoint>") && r.Number() && r.Literal("</breakpoint></data>\")")
        && r.AtEnd();
}

bool IsGameReady(const std::string& text)
{
    TCallReader r(text);
    return r.Literal("GameReady(\"<data><mode>") && r.Word() && r.Literal("</mode></data>\")") && r.AtEnd();
}

} // namespace

bool IsPageScriptCall(const std::string& text)
{
    static const char* const kFixedCalls[] = {
        "SessionReady(\"<data></data>\")",
        "CustomEvent(\"<gamedata>CustomEvent</gamedata>\")",
        "GameEnd(\"<gamedata></gamedata>\")",
    };
    for (const char* call : kFixedCalls)
        if (text == call)
            return true;
    return IsScoreCall(text, "ScoreSubmit") || IsScoreCall(text, "ScoreBroadcast") || IsGameBreak(text)
        || IsGameReady(text);
}

} // namespace quorvelctl
