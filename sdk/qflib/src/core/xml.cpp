/*
 * Reads XML-like text into a tree of TXmlNode and writes such a tree back as text. The Parse
 * methods of the node wrap their input in a stream, and TXmlParser cuts it into tokens and hands
 * them to the nodes through OnElement, OnAttribute, OnText and OnEndElement. The parser is
 * lenient: outside raw strings a closing tag ends the current node whatever its name, and input
 * that stops early is accepted. Nodes own their children, and each node holds the cursors that
 * NextChild and NextAttribute advance.
 */
#include "xml.h"

#include "sys/file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kWriteBufferStart = 1024;  // the writer's first buffer; it doubles as needed
constexpr int kIndentStep = 4;              // blanks added per nesting level by the writer

// Blank means space or bytes 9 to 13, compared directly so that the locale has no influence.
bool IsBlank(int byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// These bytes end an unquoted token and are tokens themselves, in text as well as in tags. The
// content a=b therefore arrives as three tokens and is stored as "a = b".
bool IsDelimiter(int byte)
{
    return byte == '<' || byte == '>' || byte == '=';
}

struct TEntity {
    const char* text;
    size_t length;
    char decoded;
};

constexpr TEntity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// The entity that starts at text (of length bytes), or null.
const TEntity* EntityAt(const char* text, size_t length)
{
    for (const TEntity& entity : kEntities) {
        if (length >= entity.length && std::memcmp(text, entity.text, entity.length) == 0)
            return &entity;
    }
    return nullptr;
}

// Decodes the five entities in one left-to-right pass; true when the text began with one.
bool DecodeEntities(std::string& text)
{
    const size_t first = text.find('&');
    if (first == std::string::npos)
        return false;
    const bool startsWithEntity = EntityAt(text.data(), text.size()) != nullptr;
    // Decoding works in place, because an entity shrinks to one character and out can never
    // overtake in. Decoded output is not scanned again: "&amp;lt;" becomes "&lt;" and stays that
    // way.
    size_t out = first;
    for (size_t in = first; in < text.size();) {
        const TEntity* entity = text[in] == '&' ? EntityAt(text.data() + in, text.size() - in) : nullptr;
        if (entity) {
            text[out++] = entity->decoded;
            in += entity->length;
        } else {
            // An ampersand that starts none of the five entities is kept as it is, so numeric
            // references pass through undecoded.
            text[out++] = text[in++];
        }
    }
    text.resize(out);
    return startsWithEntity;
}

// Escapes the same five characters that DecodeEntities restores, so written text cannot be
// mistaken for markup when it is read back.
void AppendEscaped(std::string& out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += text[i]; break;
        }
    }
}

void AppendEscaped(std::string& out, const TString& text)
{
    AppendEscaped(out, text.CStr(), static_cast<size_t>(text.Length()));
}

TString ToTString(const std::string& text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

} // namespace

// ---- streams ----

TXmlMemoryStream::TXmlMemoryStream(const char* text, size_t length)
{
    Reset(text, length);
}

TXmlMemoryStream::TXmlMemoryStream(const char* text)
{
    Reset(text, text ? std::strlen(text) : 0);
}

// Only the pointer is kept, so the text must outlive the stream. Null counts as empty input
// whatever length says.
void TXmlMemoryStream::Reset(const char* text, size_t length)
{
    mText = reinterpret_cast<const unsigned char*>(text);
    mLength = text ? length : 0;
    mPosition = 0;
}

// The base starts out empty because mContents is not constructed until the base is complete; Reset
// then points it at the loaded bytes.
TXmlFileStream::TXmlFileStream(const char* path) : TXmlMemoryStream(nullptr, 0)
{
    mOpen = path && sys::ReadTextFile(path, mContents);
    Reset(mContents.data(), mContents.size());
}

// ---- reader ----

// Parses through Stream; with the memory stream (whose reads are final) the per-byte calls
// are direct and inlined.
template <typename Stream>
class TXmlParser {
public:
    TXmlParser(Stream& stream, bool rawStrings) : mStream(stream), mRawStrings(rawStrings) {}

    // Parses the whole stream into root; false when nesting went too deep.
    bool Parse(TXmlNode& root)
    {
        // The given node acts as the container: the document's top element becomes a child of
        // root, not root itself.
        ParseContent(root, 0);
        return !mFailed;
    }

private:
    struct TToken {
        std::string text;
        bool present = false;   // false at the end of input
        bool quoted = false;
        bool entity = false;    // began with one of the five entities
        char delimiter = 0;     // '<', '>' or '=' when the token is that delimiter
    };

    // A tag starts in kName, then alternates between kAttributeName and kAttributeValue until its
    // ">" arrives.
    enum class TagState { kName, kAttributeName, kAttributeValue };

    void ReadToken(TToken& token);
    void ParseContent(TXmlNode& node, int depth);
    void ParseRawContent(TXmlNode& node);
    TXmlNode* ParseTag(TXmlNode& parent, bool& closing);

    static bool IsClosingName(const TToken& token)
    {
        return !token.quoted && !token.entity && !token.text.empty() && token.text[0] == '/';
    }

    Stream& mStream;
    const bool mRawStrings;
    bool mFailed = false;
    TToken mToken;  // reused, so its buffer is allocated once per parse
};

// Skips blanks, then yields one delimiter, one quoted string or one run of other characters. A
// quote opens a string only as the first character of a token; inside a run it is ordinary text.
template <typename Stream>
void TXmlParser<Stream>::ReadToken(TToken& token)
{
    token.text.clear();
    token.present = token.quoted = token.entity = false;
    token.delimiter = 0;

    unsigned char ch[TXmlStream::kMaxCharBytes];
    int count = 0;
    int first;
    do {
        first = mStream.ReadChar(ch, count);
    } while (first >= 0 && IsBlank(first));
    if (first < 0)
        return;
    // Set before the text is read, so that an empty quoted string still counts as a token and can
    // be an attribute's value.
    token.present = true;

    if (IsDelimiter(first)) {
        token.text.push_back(static_cast<char>(first));
        token.delimiter = static_cast<char>(first);
        return;
    }
    if (first == '"') {
        token.quoted = true;
        // Blanks and delimiters are plain characters here. The closing quote is consumed but not
        // stored, and the end of input also ends the string.
        while ((first = mStream.ReadChar(ch, count)) >= 0 && first != '"')
            token.text.append(reinterpret_cast<const char*>(ch), count);
    } else {
        token.text.append(reinterpret_cast<const char*>(ch), count);
        while ((first = mStream.ReadChar(ch, count)) >= 0) {
            if (IsBlank(first)) {
                // The blank goes back for ParseRawContent, which reads single bytes after a token
                // and must keep the blank in its text.
                mStream.Unget(first);
                break;
            }
            if (IsDelimiter(first)) {
                mStream.Unget(first);
                // "br/>" gives br, "/" and ">", so the slash marks a tag without content.
                if (first == '>' && token.text.size() > 1 && token.text.back() == '/') {
                    // The ">" was put back first, so the slash put back after it is read before
                    // it. The size test leaves a lone "/" whole; splitting that would return an
                    // empty token and the same slash again without end.
                    token.text.pop_back();
                    mStream.Unget('/');
                }
                break;
            }
            token.text.append(reinterpret_cast<const char*>(ch), count);
        }
    }
    // Decoding comes after the token's end is found, so "&lt;" in text never acts as a delimiter.
    token.entity = DecodeEntities(token.text);
}

// Each nested element is read by a recursive call that consumes everything up to and including its
// closing tag, after which the parent's loop goes on. The end of input, a closing tag or a failure
// ends the loop.
template <typename Stream>
void TXmlParser<Stream>::ParseContent(TXmlNode& node, int depth)
{
    // Bounds the recursion. Every caller up the chain checks mFailed after its child returns, so
    // the whole parse unwinds, leaving the nodes built so far in the tree.
    if (depth > TXmlNode::kMaxDepth) {
        mFailed = true;
        return;
    }
    if (mRawStrings && std::strcmp(node.mName.CStr(), "string") == 0) {
        ParseRawContent(node);
        return;
    }
    for (;;) {
        ReadToken(mToken);
        if (!mToken.present)
            return;
        if (mToken.delimiter == '<') {
            bool closing = false;
            // Null means there is no content to read: either the tag closed this node, or it was
            // complete in itself.
            TXmlNode* child = ParseTag(node, closing);
            if (child)
                ParseContent(*child, depth + 1);
            if (closing || mFailed)
                return;
            continue;
        }
        if (!mToken.text.empty())
            node.OnText(ToTString(mToken.text));
    }
}

// Keeps blanks, line breaks and inner tags of a string element as text until "/string" follows a
// "<". Inner tags are not counted, so the first such closing tag ends the element.
template <typename Stream>
void TXmlParser<Stream>::ParseRawContent(TXmlNode& node)
{
    for (;;) {
        const int byte = mStream.ReadByte();
        if (byte < 0)
            return;
        if (byte != '<') {
            // Appended directly, since OnText would put a blank between the pieces.
            node.mText.push_back(static_cast<char>(byte));
            continue;
        }
        ReadToken(mToken);
        if (!mToken.present)
            return;
        if (!mToken.quoted && mToken.text == "/string") {
            // Consume the rest of the closing tag so its ">" is not taken as the parent's text.
            int rest;
            while ((rest = mStream.ReadByte()) >= 0 && rest != '>') {
            }
            return;
        }
        node.mText.push_back('<');
        node.mText += mToken.text;
    }
}

// Expects the opening "<" to be consumed already, and reads through the matching ">". Returns the
// node whose content follows, or null.
template <typename Stream>
TXmlNode* TXmlParser<Stream>::ParseTag(TXmlNode& parent, bool& closing)
{
    TagState state = TagState::kName;
    std::string tagName;
    std::string pendingName;
    TXmlNode* node = nullptr;
    for (;;) {
        ReadToken(mToken);
        if (!mToken.present)
            return node;
        if (mToken.delimiter == '>') {
            // A trailing "/" or "?" arrives as a separate token and is left in pendingName, which
            // marks tags such as br/ and ?xml as having no content. Their nodes were already added
            // by OnElement and stay in the tree, as do those of comments and DOCTYPE.
            const bool noContent = (!pendingName.empty() && (pendingName[0] == '/' || pendingName[0] == '?')) ||
                                   tagName == "!DOCTYPE" || tagName.compare(0, 3, "!--") == 0;
            if (!noContent)
                return node;
            parent.OnEndElement(ToTString(mToken.text));
            return nullptr;
        }
        switch (state) {
        case TagState::kName:
            if (IsClosingName(mToken)) {
                closing = true;
                parent.OnEndElement(ToTString(mToken.text));
                tagName.clear();
            } else {
                node = parent.OnElement(ToTString(mToken.text));
                tagName = mToken.text;
            }
            state = TagState::kAttributeName;
            break;
        // The name waits here until "=" and a value follow. A name without a value is overwritten
        // by the next one, so a tag with b c="1" stores only c.
        case TagState::kAttributeName:
            if (mToken.delimiter == '=')
                state = TagState::kAttributeValue;
            else
                pendingName = mToken.text;
            break;
        case TagState::kAttributeValue:
            // A closing tag has no node, so attributes written in it are dropped.
            if (node)
                node->OnAttribute(ToTString(pendingName), ToTString(mToken.text), mToken.quoted);
            pendingName.clear();
            state = TagState::kAttributeName;
            break;
        }
    }
}

// ---- nodes ----

TXmlNode::~TXmlNode() = default;

TXmlNode* TXmlNode::OnElement(const TString& name)
{
    return AddChild(name);
}

void TXmlNode::OnEndElement(const TString&) {}

// Tokens are joined with one blank, so runs of blanks and line breaks collapse, and text before
// and after a child element ends up in a single string.
void TXmlNode::OnText(const TString& token)
{
    if (!mText.empty())
        mText.push_back(' ');
    mText.append(token.CStr(), static_cast<size_t>(token.Length()));
}

// Duplicates are not merged: both are stored and written, but GetAttribute finds the first.
void TXmlNode::OnAttribute(const TString& name, const TString& value, bool quoted)
{
    mAttributes.push_back({name, value, quoted});
}

bool TXmlNode::ParseString(const char* text)
{
    TXmlMemoryStream stream(text);
    return ParseStream(stream, false);
}

bool TXmlNode::ParseFile(const char* path)
{
    TXmlFileStream stream(path);
    // A file that could not be read makes the result false even though parsing itself succeeded.
    return ParseStream(stream, false) && stream.IsOpen();
}

bool TXmlNode::ParseFileRawStrings(const char* path)
{
    TXmlFileStream stream(path);
    return ParseStream(stream, true) && stream.IsOpen();
}

// Parsing adds to the children, text and attributes the node already has; nothing is cleared
// first.
bool TXmlNode::ParseStream(TXmlStream& stream, bool rawStrings)
{
    if (auto* memory = dynamic_cast<TXmlMemoryStream*>(&stream)) {
        TXmlParser<TXmlMemoryStream> parser(*memory, rawStrings);
        return parser.Parse(*this);
    }
    TXmlParser<TXmlStream> parser(stream, rawStrings);
    return parser.Parse(*this);
}

TXmlNode* TXmlNode::FindChild(const TString& name) const
{
    for (const auto& child : mChildren) {
        if (child->mName == name)
            return child.get();
    }
    return nullptr;
}

bool TXmlNode::NextChild(TString* name, TXmlNode** child)
{
    if (mChildCursor >= mChildren.size())
        return false;
    TXmlNode* next = mChildren[mChildCursor++].get();
    if (name)
        *name = next->mName;
    if (child)
        *child = next;
    return true;
}

// A missing attribute and an empty one both give an empty string; quoted is written only when the
// attribute exists.
TString TXmlNode::GetAttribute(const TString& name, bool* quoted) const
{
    for (const TXmlAttribute& attribute : mAttributes) {
        if (attribute.name == name) {
            if (quoted)
                *quoted = attribute.quoted;
            return attribute.value;
        }
    }
    return TString();
}

bool TXmlNode::NextAttribute(TString* name, TString* value)
{
    if (mAttributeCursor >= mAttributes.size())
        return false;
    const TXmlAttribute& next = mAttributes[mAttributeCursor++];
    if (name)
        *name = next.name;
    if (value)
        *value = next.value;
    return true;
}

// Children are held through unique_ptr, so the returned pointer stays valid when the vector grows.
TXmlNode* TXmlNode::AddChild(const TString& name)
{
    mChildren.push_back(std::make_unique<TXmlNode>(name));
    return mChildren.back().get();
}

void TXmlNode::SetAttribute(const TString& name, const TString& value)
{
    for (TXmlAttribute& attribute : mAttributes) {
        if (attribute.name == name) {
            attribute.value = value;
            // Quoted from now on, so that Write can emit a value containing blanks as a single
            // token.
            attribute.quoted = true;
            return;
        }
    }
    mAttributes.push_back({name, value, true});
}

void TXmlNode::SetAttribute(const TString& name, int value)
{
    // The longest int, -2147483648, needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetAttribute(name, TString(text));
}

// Writes the attributes one per line, then all text, then the children, so text that stood between
// children moves ahead of them. Every element gets a closing tag, even one that was read without
// content.
void TXmlNode::Write(std::string& out, int indent) const
{
    out.append(static_cast<size_t>(indent), ' ');
    out += '<';
    out += mName.CStr();
    for (const TXmlAttribute& attribute : mAttributes) {
        out += '\n';
        out.append(static_cast<size_t>(indent + kIndentStep), ' ');
        AppendEscaped(out, attribute.name);
        out += '=';
        if (attribute.quoted)
            out += '"';
        AppendEscaped(out, attribute.value);
        if (attribute.quoted)
            out += '"';
    }
    out += ">\n";
    if (!mText.empty()) {
        out.append(static_cast<size_t>(indent), ' ');
        AppendEscaped(out, mText.data(), mText.size());
        out += '\n';
    }
    for (const auto& child : mChildren)
        child->Write(out, indent + kIndentStep);
    out.append(static_cast<size_t>(indent), ' ');
    out += "</";
    AppendEscaped(out, mName);
    out += ">\n";
}

TString TXmlNode::ToString() const
{
    std::string out;
    out.reserve(kWriteBufferStart);
    Write(out, 0);
    return ToTString(out);
}
