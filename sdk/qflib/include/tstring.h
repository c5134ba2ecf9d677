// The engine string: a handle to a shared, reference-counted byte buffer, copied on write.
// Texts are plain 8-bit bytes ending in a zero byte; lengths are byte counts.
#pragma once
#include <cstdarg>

// The shared buffer behind TString handles. The text lives in the same allocation, right
// behind the header, so a buffer costs one allocation.
class TStringBuffer {
public:
    static constexpr int kMinCapacity = 16;  // smallest buffer ever allocated

    // A copy of text (capacity length + 1); a null text gives an empty buffer of kMinCapacity.
    static TStringBuffer* FromText(const char* text);
    // An empty buffer of the given capacity, raised to kMinCapacity.
    static TStringBuffer* WithCapacity(int capacity);
    // A copy of exactly length bytes of text, in a buffer of at least capacity bytes.
    static TStringBuffer* FromBytes(const char* text, int length, int capacity);
    // Frees a buffer whose count has fallen to 0.
    static void Destroy(TStringBuffer* buffer);

    TStringBuffer(const TStringBuffer&) = delete;
    TStringBuffer& operator=(const TStringBuffer&) = delete;

    char* mText;
    int mRefCount;
    int mCapacity;  // bytes in mText, terminator included

private:
    explicit TStringBuffer(int capacity);
    ~TStringBuffer();
};

class TString {
public:
    static constexpr int kIgnoreCase = 1;         // Find, FindChar, Replace: compare upper-case forms
    static constexpr int kReplaceAll = 2;         // Replace: every occurrence, not only the first
    static constexpr int kFormatBufferSize = 4096;  // FormatString keeps at most this less one

    // The null handle: the empty string.
    TString() : mBuffer(nullptr) {}
    // A private copy of text (a null text gives an empty buffer, never the null handle).
    TString(const char* text);
    // Exactly the first length bytes of text; the source is not scanned for a terminator.
    TString(const char* text, int length);
    // Shares other's buffer.
    TString(const TString& other);
    // Takes other's buffer, leaving other null.
    TString(TString&& other) noexcept : mBuffer(other.mBuffer) { other.mBuffer = nullptr; }
    ~TString() { Release(); }

    // Shares other's buffer (self-assignment does nothing).
    TString& operator=(const TString& other);
    TString& operator=(TString&& other) noexcept;
    // Takes a private copy of text.
    TString& operator=(const char* text);

    // Byte count up to the terminator; 0 for the null handle.
    int Length() const;
    // The text; "" for the null handle. Valid until the string changes or dies.
    const char* CStr() const { return mBuffer ? mBuffer->mText : ""; }
    // The byte at index, or 0 outside the text.
    char CharAt(int index) const;
    // True when the text is empty (null handle included).
    bool IsEmpty() const { return !mBuffer || mBuffer->mText[0] == 0; }

    // Byte-wise order; a null handle and "" compare equal. Returns -1, 0 or 1.
    int Compare(const TString& other) const;
    bool operator==(const TString& other) const { return Compare(other) == 0; }
    bool operator!=(const TString& other) const { return Compare(other) != 0; }
    bool operator<(const TString& other) const { return Compare(other) < 0; }

    // First index at or after start holding ch, or -1.
    int FindChar(char ch, int flags = 0, int start = 0) const;
    // First index at or after start where sub begins, or -1; an empty sub matches at start.
    int Find(const TString& sub, int flags = 0, int start = 0) const;
    // At most count bytes from start (count -1: to the end); always a buffer of its own.
    TString SubString(int start, int count = -1) const;

    // This text followed by other's.
    TString operator+(const TString& other) const;
    // This text followed by one byte.
    TString operator+(char ch) const;

    // printf rules into a 4096-byte work buffer; at most 4095 characters are kept.
    static TString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static TString FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

    // Replaces a shared buffer by a private copy of the text.
    void MakeUnique();
    // Grows the buffer to exactly bytes capacity when it is smaller (or absent).
    void Reserve(int bytes);
    // Appends other's text; a null handle gets a buffer even when nothing is appended.
    TString& operator+=(const TString& other);
    // Replaces the text by FormatString of the arguments.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Removes count bytes from start (count -1 or past the end: to the end).
    void Erase(int start, int count = -1);
    // Replaces the first (kReplaceAll: every) occurrence of find at or after start.
    void Replace(const TString& find, const TString& replacement, int flags = 0, int start = 0);

    // Capacity of the buffer (0 for the null handle).
    int Capacity() const { return mBuffer ? mBuffer->mCapacity : 0; }
    // Handles sharing the buffer (0 for the null handle).
    int RefCount() const { return mBuffer ? mBuffer->mRefCount : 0; }

private:
    explicit TString(TStringBuffer* buffer) : mBuffer(buffer) {}
    void Release();

    TStringBuffer* mBuffer;
};
