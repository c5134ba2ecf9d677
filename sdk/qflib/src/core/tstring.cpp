/*
 * Keeps text in reference-counted buffers that strings share until one of them is changed. Copying
 * adds a reference, and Release drops one and frees the buffer with the last. Methods that change
 * text in place first call MakeUnique, then Reserve if the text grows, and write only after that,
 * since both calls may replace the buffer. A null buffer counts as empty text. Lengths are not
 * stored but measured up to the first zero byte.
 */
#include "tstring.h"

#include "debug.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

int TextLength(const char* text)
{
    return static_cast<int>(std::strlen(text));
}

char Upper(char ch)
{
    // std::toupper is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char where char is signed.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

bool SameByte(char a, char b, bool ignoreCase)
{
    return ignoreCase ? Upper(a) == Upper(b) : a == b;
}

} // namespace

// The text lies directly behind the header in the same block, so this constructor may only run on
// memory that has capacity extra bytes after the object. The creator holds the first reference.
TStringBuffer::TStringBuffer(int capacity)
    : mText(reinterpret_cast<char*>(this + 1)), mRefCount(1), mCapacity(capacity)
{
    mText[0] = 0;
}

TStringBuffer::~TStringBuffer()
{
    // Release has brought the count down to 0 before it calls Destroy; another value means that
    // some string still points here.
    ASSERT(mRefCount == 0);
}

TStringBuffer* TStringBuffer::WithCapacity(int capacity)
{
    capacity = std::max(capacity, kMinCapacity);
    void* block = ::operator new(sizeof(TStringBuffer) + static_cast<size_t>(capacity));
    return new (block) TStringBuffer(capacity);
}

// Copies length bytes into a buffer of at least length + 1, whatever capacity was asked for, so
// the terminator fits. A null text or a negative length gives an empty buffer.
TStringBuffer* TStringBuffer::FromBytes(const char* text, int length, int capacity)
{
    length = text ? std::max(length, 0) : 0;
    TStringBuffer* buffer = WithCapacity(std::max(capacity, length + 1));
    if (length > 0)
        std::memcpy(buffer->mText, text, static_cast<size_t>(length));
    buffer->mText[length] = 0;
    return buffer;
}

TStringBuffer* TStringBuffer::FromText(const char* text)
{
    if (!text)
        return WithCapacity(kMinCapacity);
    const int length = TextLength(text);
    // Exactly length + 1, even below kMinCapacity.
    void* block = ::operator new(sizeof(TStringBuffer) + static_cast<size_t>(length) + 1);
    TStringBuffer* buffer = new (block) TStringBuffer(length + 1);
    // The extra byte copies the terminator along with the text.
    std::memcpy(buffer->mText, text, static_cast<size_t>(length) + 1);
    return buffer;
}

// Matches the raw operator new and placement new used above: a destructor call followed by
// operator delete for the whole block, text included.
void TStringBuffer::Destroy(TStringBuffer* buffer)
{
    buffer->~TStringBuffer();
    ::operator delete(buffer);
}

TString::TString(const char* text) : mBuffer(TStringBuffer::FromText(text)) {}

TString::TString(const char* text, int length) : mBuffer(TStringBuffer::FromBytes(text, length, length + 1)) {}

TString::TString(const TString& other) : mBuffer(other.mBuffer)
{
    if (mBuffer)
        ++mBuffer->mRefCount;
}

TString& TString::operator=(const TString& other)
{
    // Strings on the same buffer are already equal, which also covers assignment to itself.
    if (mBuffer == other.mBuffer)
        return *this;
    TStringBuffer* shared = other.mBuffer;
    // The new reference is taken before the old one is dropped, so the shared buffer cannot
    // disappear in between.
    if (shared)
        ++shared->mRefCount;
    Release();
    mBuffer = shared;
    return *this;
}

TString& TString::operator=(TString&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    mBuffer = other.mBuffer;
    // The reference moves over without a change of count, so the source must let go of it or it
    // would be released twice.
    other.mBuffer = nullptr;
    return *this;
}

TString& TString::operator=(const char* text)
{
    // The text may live in our own buffer, so copy it before letting go.
    TStringBuffer* fresh = TStringBuffer::FromText(text);
    Release();
    mBuffer = fresh;
    return *this;
}

void TString::Release()
{
    if (!mBuffer)
        return;
    if (--mBuffer->mRefCount == 0)
        TStringBuffer::Destroy(mBuffer);
    mBuffer = nullptr;
}

int TString::Length() const
{
    return mBuffer ? TextLength(mBuffer->mText) : 0;
}

// An index outside the text gives 0, which lets Find test for a one-character string by reading
// index 1.
char TString::CharAt(int index) const
{
    if (index < 0 || index >= Length())
        return 0;
    return mBuffer->mText[index];
}

int TString::Compare(const TString& other) const
{
    if (mBuffer == other.mBuffer)
        return 0;
    // A missing buffer equals an empty text, so only the first byte of the other side decides.
    if (!other.mBuffer)
        return mBuffer->mText[0] != 0 ? 1 : 0;
    if (!mBuffer)
        return other.mBuffer->mText[0] != 0 ? -1 : 0;
    const int order = std::strcmp(mBuffer->mText, other.mBuffer->mText);
    // std::strcmp promises only a sign; this reduces it to -1, 0 or 1.
    return (order > 0) - (order < 0);
}

int TString::FindChar(char ch, int flags, int start) const
{
    start = std::max(start, 0);
    const int length = Length();
    if (start >= length)
        return -1;
    const bool ignoreCase = (flags & kIgnoreCase) != 0;
    const char* text = mBuffer->mText;
    for (int i = start; i < length; ++i) {
        if (SameByte(text[i], ch, ignoreCase))
            return i;
    }
    return -1;
}

int TString::Find(const TString& sub, int flags, int start) const
{
    start = std::max(start, 0);
    // An empty search text is found at start, but only if start lies inside the string; in an
    // empty string it gives -1.
    if (sub.IsEmpty())
        return start < Length() ? start : -1;
    if (sub.CharAt(1) == 0)
        return FindChar(sub.CStr()[0], flags, start);
    // The last position where sub still fits: 5 characters and a sub of 2 give 3. A longer sub
    // makes it negative, so the test below returns before mBuffer, possibly null, is read.
    const int last = Length() - sub.Length();
    if (start > last)
        return -1;
    const bool ignoreCase = (flags & kIgnoreCase) != 0;
    const char* text = mBuffer->mText;
    const char* needle = sub.CStr();
    for (int i = start; i <= last; ++i) {
        int j = 0;
        // The needle's terminator ends the loop, and reaching it means that every character
        // matched.
        while (needle[j] != 0 && SameByte(text[i + j], needle[j], ignoreCase))
            ++j;
        if (needle[j] == 0)
            return i;
    }
    return -1;
}

TString TString::SubString(int start, int count) const
{
    start = std::max(start, 0);
    const int length = Length();
    if (start >= length)
        return TString("");
    const int rest = length - start;
    // A count of -1 takes the rest, other negative counts take nothing, and larger ones are cut:
    // from "abcdef", start 4 and count 9 give "ef".
    const int take = count == -1 ? rest : std::clamp(count, 0, rest);
    return TString(mBuffer->mText + start, take);
}

TString TString::operator+(const TString& other) const
{
    const int own = Length();
    const int theirs = other.Length();
    TStringBuffer* joined = TStringBuffer::FromBytes(CStr(), own, own + theirs + 1);
    // The buffer was made large enough for both parts, and theirs + 1 brings the terminator along.
    std::memcpy(joined->mText + own, other.CStr(), theirs + 1);
    return TString(joined);
}

TString TString::operator+(char ch) const
{
    const int own = Length();
    TStringBuffer* joined = TStringBuffer::FromBytes(CStr(), own, own + 2);
    joined->mText[own] = ch;
    joined->mText[own + 1] = 0;
    return TString(joined);
}

TString TString::FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TString result = FormatStringV(format, args);
    va_end(args);
    return result;
}

TString TString::FormatStringV(const char* format, va_list args)
{
    char work[kFormatBufferSize];
    // Output longer than the work buffer is cut to fit, terminator included; a negative result
    // means an error, and the text becomes empty.
    const int written = std::vsnprintf(work, sizeof work, format, args);
    if (written < 0)
        work[0] = 0;
    return TString(work);
}

// Gives this string a buffer of its own before a write, so that others sharing the old one keep
// their text. The copy has no spare room, hence Reserve comes afterwards.
void TString::MakeUnique()
{
    if (!mBuffer || mBuffer->mRefCount <= 1)
        return;
    TStringBuffer* copy = TStringBuffer::FromText(mBuffer->mText);
    Release();
    mBuffer = copy;
}

// Makes room for that many bytes, terminator included. A large enough buffer is kept even if it is
// shared, so this does not replace MakeUnique.
void TString::Reserve(int bytes)
{
    if (mBuffer && mBuffer->mCapacity >= bytes)
        return;
    TStringBuffer* grown = TStringBuffer::FromBytes(CStr(), Length(), bytes);
    Release();
    mBuffer = grown;
}

TString& TString::operator+=(const TString& other)
{
    // Hold other's text: it may be this very string, whose buffer MakeUnique replaces.
    const TString tail(other);
    MakeUnique();
    const int own = Length();
    const int theirs = tail.Length();
    Reserve(own + theirs + 1);
    if (theirs > 0)
        std::memcpy(mBuffer->mText + own, tail.CStr(), theirs + 1);
    return *this;
}

void TString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    *this = FormatStringV(format, args);
    va_end(args);
}

void TString::Erase(int start, int count)
{
    start = std::max(start, 0);
    const int length = Length();
    if (start >= length)
        return;
    if (count < -1 || count == 0)
        return;
    MakeUnique();
    char* text = mBuffer->mText;
    if (count == -1 || count >= length - start) {
        text[start] = 0;
        return;
    }
    // Moves the tail with its terminator. Erasing 2 from index 1 of "abcdef" moves 6 - 1 - 2 + 1 =
    // 4 bytes and leaves "adef". The ranges may overlap, so std::memcpy would not do.
    std::memmove(text + start, text + start + count, length - start - count + 1);
}

// Replaces the first match from start on, or each following one with kReplaceAll. In "a-b-c" with
// "-" becoming "--", the first match at 1 moves the tail from 2 to 3 and the search resumes at 3.
void TString::Replace(const TString& find, const TString& replacement, int flags, int start)
{
    // Both may share this string's buffer; hold them before the buffer changes.
    const TString needle(find);
    const TString inserted(replacement);
    const int findLength = needle.Length();
    if (findLength == 0 || !mBuffer)
        return;
    MakeUnique();
    const int insertLength = inserted.Length();
    const int delta = insertLength - findLength;
    do {
        const int found = Find(needle, flags, start);
        if (found < 0)
            return;
        // Continuing behind the inserted text keeps a replacement that contains the search text
        // from being matched again without end.
        start = found + insertLength;
        const int length = Length();
        if (delta > 0)
            Reserve(length + 1 + delta);
        // Read only after Reserve, which may have moved the text to another buffer.
        char* text = mBuffer->mText;
        if (delta != 0) {
            const int tail = found + findLength;
            std::memmove(text + tail + delta, text + tail, length - tail + 1);
        }
        std::memcpy(text + found, inserted.CStr(), insertLength);
    } while ((flags & kReplaceAll) != 0);
}
