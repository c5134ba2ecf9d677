// A small, forgiving XML reader that builds a tree of TXmlNode elements, and its writer.
// It is token-level, not conforming: no namespaces, character references or CDATA, and a
// closing tag closes the innermost open element whatever name it carries.
#pragma once
#include "tstring.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The byte source the reader parses from.
class TXmlStream {
public:
    virtual ~TXmlStream() = default;
    // The next byte 0..255, or -1 at the end.
    virtual int ReadByte() = 0;
    // One character (a UTF-8 sequence stays together, nothing is decoded) into buffer, which
    // holds kMaxCharBytes; count receives the bytes read. Returns the first byte, or -1 at the end.
    virtual int ReadChar(unsigned char* buffer, int& count) = 0;
    // Pushes back the byte just read; at least five bytes may be pushed back in a row.
    virtual void Unget(int byte) = 0;

    static constexpr int kMaxCharBytes = 4;  // longest UTF-8 sequence
};

// Bytes in memory, read from the front.
class TXmlMemoryStream : public TXmlStream {
public:
    // Exactly length bytes (zero bytes included); the text must outlive the stream.
    TXmlMemoryStream(const char* text, size_t length);
    // A zero-terminated text, up to its terminator.
    explicit TXmlMemoryStream(const char* text);
    // Defined here so that the parser's per-byte calls inline.
    int ReadByte() final { return mPosition < mLength ? mText[mPosition++] : -1; }
    int ReadChar(unsigned char* buffer, int& count) final
    {
        count = 0;
        if (mPosition >= mLength)
            return -1;
        const int first = mText[mPosition++];
        buffer[count++] = static_cast<unsigned char>(first);
        if (first < 192)
            return first;
        const int extra = first >= 240 ? 3 : first >= 224 ? 2 : 1;
        // A sequence cut short by the end keeps only the bytes that exist.
        for (int i = 0; i < extra && mPosition < mLength; ++i)
            buffer[count++] = mText[mPosition++];
        return first;
    }
    void Unget(int) final
    {
        if (mPosition > 0)
            --mPosition;
    }

protected:
    void Reset(const char* text, size_t length);

private:
    const unsigned char* mText = nullptr;
    size_t mLength = 0;
    size_t mPosition = 0;
};

// A file read as text mode reads it; a file that cannot be opened is an empty stream.
class TXmlFileStream : public TXmlMemoryStream {
public:
    explicit TXmlFileStream(const char* path);
    // False when the file could not be opened.
    bool IsOpen() const { return mOpen; }

private:
    std::string mContents;
    bool mOpen = false;
};

// One attribute as it was read or set; duplicates are kept in document order.
struct TXmlAttribute {
    TString name;
    TString value;
    bool quoted = false;  // the value stands between double quotes
};

// An element with its text, name, children and attributes; a document is a nameless root
// whose children are the top-level elements.
class TXmlNode {
public:
    static constexpr int kMaxDepth = 256;  // deeper nesting is a parse failure (protects the stack)

    // A nameless document root.
    TXmlNode() = default;
    // An element with that name.
    explicit TXmlNode(const TString& name) : mName(name) {}
    virtual ~TXmlNode();

    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Parser callbacks; a subclass may build something other than a tree.
    // The node that receives the content of a new element (default: AddChild), or null.
    virtual TXmlNode* OnElement(const TString& name);
    // The end of a tag without content, or a closing tag (its token); default does nothing.
    virtual void OnEndElement(const TString& token);
    // One text token of the content; the default joins tokens with single blanks.
    virtual void OnText(const TString& token);
    // One attribute of this element; the default appends it.
    virtual void OnAttribute(const TString& name, const TString& value, bool quoted);

    // Parses text into this node. False only when nesting exceeded kMaxDepth.
    bool ParseString(const char* text);
    // Parses a file read in text mode; a missing file leaves the node empty and gives false.
    bool ParseFile(const char* path);
    // As ParseFile, but the content of every element named "string" is kept byte for byte.
    bool ParseFileRawStrings(const char* path);
    // Parses any stream into this node. False only when nesting exceeded kMaxDepth.
    bool ParseStream(TXmlStream& stream, bool rawStrings);

    const TString& GetName() const { return mName; }
    // The element's text tokens joined with single blanks.
    TString GetText() const { return TString(mText.c_str(), static_cast<int>(mText.size())); }

    // The first child of that exact name, or null.
    TXmlNode* FindChild(const TString& name) const;
    // Restarts the walk of NextChild.
    void BeginChildren() { mChildCursor = 0; }
    // The child at the cursor and its name (either out may be null); false at the end.
    bool NextChild(TString* name, TXmlNode** child);
    // Children in document order.
    size_t ChildCount() const { return mChildren.size(); }

    // The value of the first attribute of that name, or ""; quoted (when given and found)
    // receives whether it was quoted.
    TString GetAttribute(const TString& name, bool* quoted = nullptr) const;
    // Restarts the walk of NextAttribute.
    void BeginAttributes() { mAttributeCursor = 0; }
    // The attribute at the cursor (either out may be null); false at the end.
    bool NextAttribute(TString* name, TString* value);

    // Appends a new child element of that name and returns it.
    TXmlNode* AddChild(const TString& name);
    // Replaces the first attribute of that name (marking it quoted) or appends a quoted one.
    void SetAttribute(const TString& name, const TString& value);
    void SetAttribute(const TString& name, int value);

    // Appends this node as XML, children indented by 4 more blanks.
    void Write(std::string& out, int indent) const;
    // This node written with indentation 0.
    TString ToString() const;

private:
    template <typename Stream>
    friend class TXmlParser;

    std::string mText;
    TString mName;
    std::vector<std::unique_ptr<TXmlNode>> mChildren;
    size_t mChildCursor = 0;
    std::vector<TXmlAttribute> mAttributes;
    size_t mAttributeCursor = 0;
};
