/*
 * Parses text, streams and files into TXmlNode trees, and checks both the trees and what ToString
 * writes from them. Parsing fills a nameless document node whose children are the top elements, so
 * the tests go down with FindChild from there. Attributes and ChildNames flatten a node into one
 * text, which lets a single comparison cover names, values and order. Later tests feed the reader
 * from a stream class of their own, from files and through a subclass that overrides the
 * callbacks.
 */
#include "xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Attribute names, values and quoted flags of a node, as one text: name=value(q) ...
std::string Attributes(TXmlNode& node)
{
    std::string out;
    // The position of the walk is kept in the node, so it has to be rewound first, and two walks
    // over the same node's attributes must not overlap. This is also why the node is not const.
    node.BeginAttributes();
    TString name;
    TString value;
    while (node.NextAttribute(&name, &value)) {
        bool quoted = false;
        // The flag is looked up by name, so entries that repeat a name all show the flag of the
        // one entry that the lookup finds.
        node.GetAttribute(name, &quoted);
        out += std::string(name.CStr()) + "=" + value.CStr() + (quoted ? "(q) " : " ");
    }
    return out;
}

// Names of the children of a node, blank-separated.
std::string ChildNames(TXmlNode& node)
{
    std::string out;
    // The walk over children keeps its position in the node as well and must be rewound.
    node.BeginChildren();
    TString name;
    while (node.NextChild(&name, nullptr))
        out += std::string(out.empty() ? "" : " ") + name.CStr();
    return out;
}

TEST(XmlReader, AttributesQuotedAndUnquotedAndTextJoined)
{
    TXmlNode doc;
    ASSERT_TRUE(doc.ParseString("<a x=1 y=\"two words\">hello   world</a>"));
    TXmlNode* a = doc.FindChild(TString("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Attributes(*a), "x=1 y=two words(q) ");
    // A run of blanks in the content becomes a single blank.
    EXPECT_STREQ(a->GetText().CStr(), "hello world");
    EXPECT_STREQ(doc.GetName().CStr(), "");
}

struct ParseCase {
    const char* input;
    const char* path;      // child names from the root down, '/'-separated, to the node checked
    const char* children;  // its children's names
    const char* text;      // its text
    const char* attributes;
};

TEST(XmlReader, TokenisingRules)
{
    const ParseCase cases[] = {
        // A quoted passage in content is one token without its quotes.
        {"<a>say \"a  b\" now</a>", "a", "", "say a  b now", ""},
        // Empty elements, declarations and comments leave empty children of their names.
        {"<r><br/><c /><d x=\"1\"/></r>", "r", "br c d", "", ""},
        {"<r><d x=\"1\"/></r>", "r/d", "", "", "x=1(q) "},
        {"<?xml version=\"1.0\"?><r/>", "", "?xml r", "", ""},
        {"<?xml version=\"1.0\"?>", "?xml", "", "", "version=1.0(q) "},
        {"<!-- note --><r>t</r>", "", "!-- r", "", ""},
        {"<!DOCTYPE r><r>t</r>", "r", "", "t", ""},
        // Entities around a word are text and open no tag.
        {"<a>&lt;b&gt; &amp;amp; &quot;q&quot; &apos;</a>", "a", "", "<b> &amp; \"q\" '", ""},
        // A closing tag closes the innermost element whatever its name.
        {"<a><b>x</c>y</a>", "a", "b", "y", ""},
        // An attribute name without a value is dropped.
        {"<a lone second=2>", "a", "", "", "second=2 "},
        {"<a x=\"\" y=\"\">t</a>", "a", "", "t", "x=(q) y=(q) "},
        // A quoted ">" is a value, not the end of the tag.
        {"<a t=\">\">in</a>", "a", "", "in", "t=>(q) "},
        {"<a x=1 x=2/>", "a", "", "", "x=1 x=2 "},
        // Missing closing tags end at the end of input.
        {"<a><b>deep", "a/b", "", "deep", ""},
        {"<a>\xc3\xa9t\xc3\xa9 \xf0\x9f\x8d\xb0</a>", "a", "", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8d\xb0", ""},
        // An unknown "&" stays as it is.
        {"<a>fish&chips &am;</a>", "a", "", "fish&chips &am;", ""},
    };
    for (const ParseCase& c : cases) {
        TXmlNode doc;
        EXPECT_TRUE(doc.ParseString(c.input)) << c.input;
        // An empty path checks the document node itself. Otherwise each round takes one name off
        // the front: "r/d" looks up "r", then "d", and leaves the path empty.
        TXmlNode* node = &doc;
        std::string path = c.path;
        while (node && !path.empty()) {
            const size_t slash = path.find('/');
            // Without a slash the position is npos, and substr then yields the whole rest.
            node = node->FindChild(TString(path.substr(0, slash).c_str()));
            path = slash == std::string::npos ? "" : path.substr(slash + 1);
        }
        // Stops the whole test at a missing node, since the checks below would dereference null.
        ASSERT_NE(node, nullptr) << c.input;
        EXPECT_EQ(ChildNames(*node), c.children) << c.input;
        EXPECT_STREQ(node->GetText().CStr(), c.text) << c.input;
        EXPECT_EQ(Attributes(*node), c.attributes) << c.input;
    }
}

TEST(XmlReader, HostileInputFailsSafely)
{
    std::string deep;
    for (int i = 0; i < TXmlNode::kMaxDepth + 10; ++i)
        deep += "<n>";
    TXmlNode tooDeep;
    // Too much nesting makes the parse fail, while exactly kMaxDepth open elements, as below, are
    // accepted. The missing closing tags are no error in either text.
    EXPECT_FALSE(tooDeep.ParseString(deep.c_str()));

    std::string fine;
    for (int i = 0; i < TXmlNode::kMaxDepth; ++i)
        fine += "<n>";
    TXmlNode deepEnough;
    EXPECT_TRUE(deepEnough.ParseString(fine.c_str()));

    // Truncated multi-byte characters and cut tags at the very end.
    const char* truncated[] = {"<a>\xf0\x9f", "<a>\xe2", "<a x=\"\xf0", "<a x=", "<", "<a/", "\"unterminated", "&lt"};
    for (const char* text : truncated) {
        const std::string exact(text);  // no terminator follows, so a read past the end is caught
        TXmlMemoryStream stream(exact.data(), exact.size());
        TXmlNode doc;
        EXPECT_TRUE(doc.ParseStream(stream, false)) << text;
    }
}

TEST(XmlReader, MemoryStreamReadsWholeCharactersAndUngets)
{
    // The literal is split because "\xaca" would be read as one longer hex escape.
    const char text[] = "\xe2\x82\xac" "a";
    TXmlMemoryStream stream(text);
    unsigned char buffer[TXmlStream::kMaxCharBytes];
    int count = 0;
    // The return value is the first byte alone, while the buffer and count hold the whole
    // three-byte character.
    EXPECT_EQ(stream.ReadChar(buffer, count), 0xe2);
    EXPECT_EQ(count, 3);
    // Each call steps back one byte, so a three-byte character takes three. The zeros passed in do
    // not show up in the reads below, so the stream goes by its position.
    for (int i = 0; i < 3; ++i)
        stream.Unget(0);
    EXPECT_EQ(stream.ReadByte(), 0xe2);
    EXPECT_EQ(stream.ReadByte(), 0x82);
    EXPECT_EQ(stream.ReadByte(), 0xac);
    EXPECT_EQ(stream.ReadByte(), 'a');
    EXPECT_EQ(stream.ReadByte(), -1);
    EXPECT_EQ(stream.ReadChar(buffer, count), -1);
}

// A byte source of its own kind, so the reader takes its general path.
class TByteSource : public TXmlStream {
public:
    explicit TByteSource(std::string bytes) : mBytes(std::move(bytes)) {}
    // The cast keeps bytes above 127 positive. Left signed, the byte ff would look like the -1
    // that marks the end.
    int ReadByte() override { return mPosition < mBytes.size() ? static_cast<unsigned char>(mBytes[mPosition++]) : -1; }
    int ReadChar(unsigned char* buffer, int& count) override
    {
        count = 0;
        const int first = ReadByte();
        if (first < 0)
            return -1;
        buffer[count++] = static_cast<unsigned char>(first);
        // The lead byte tells how many bytes follow: e2 is 226 and gives 2, c3 is 195 and gives 1.
        // A character is thus at most four bytes long.
        const int extra = first >= 240 ? 3 : first >= 224 ? 2 : first >= 192 ? 1 : 0;
        // Input may end inside a character, in which case count covers only the bytes that were
        // there.
        for (int i = 0; i < extra && mPosition < mBytes.size(); ++i)
            buffer[count++] = static_cast<unsigned char>(mBytes[mPosition++]);
        return first;
    }
    // Needs a byte to have been read before, since the unsigned position would wrap below 0.
    void Unget(int) override { --mPosition; }

private:
    std::string mBytes;
    size_t mPosition = 0;
};

TEST(XmlReader, AnyStreamKindParsesAlike)
{
    const char* text = "<r a=1><br/><string>\xc3\xa9 &amp; \"q q\"</string></r>";
    TByteSource source(text);
    TXmlNode viaSource;
    ASSERT_TRUE(viaSource.ParseStream(source, true));
    TXmlNode viaMemory;
    TXmlMemoryStream memory(text);
    ASSERT_TRUE(viaMemory.ParseStream(memory, true));
    // Comparing the written form covers the whole tree at once, with names, attributes, text and
    // nesting.
    EXPECT_STREQ(viaSource.ToString().CStr(), viaMemory.ToString().CStr());
    EXPECT_EQ(ChildNames(*viaSource.FindChild(TString("r"))), "br string");
}

class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPath = std::filesystem::temp_directory_path() /
                ("qf_xml_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xml");
    }
    void TearDown() override { std::filesystem::remove(mPath); }
    void Write(const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before a test parses it. Binary mode keeps the \r\n pairs as given.
        std::ofstream(mPath, std::ios::binary) << bytes;
    }
    std::filesystem::path mPath;
};

TEST_F(XmlFileTest, RawStringsKeepContentByteForByte)
{
    Write("<strings>\r\n<string id=\"hi\">Fish &amp; chips\r\n  <b>now</b>!</string >\r\n"
          "<other>a  &amp;  b</other></strings>");
    TXmlNode doc;
    ASSERT_TRUE(doc.ParseFileRawStrings(mPath.c_str()));
    TXmlNode* strings = doc.FindChild(TString("strings"));
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(ChildNames(*strings), "string other");
    TXmlNode* string = strings->FindChild(TString("string"));
    EXPECT_STREQ(string->GetAttribute(TString("id")).CStr(), "hi");
    // Inside a "string" element the entities, inner tags and blanks stay as written, and only the
    // carriage returns are dropped. The closing tag is recognised despite the blank in it.
    EXPECT_STREQ(string->GetText().CStr(), "Fish &amp; chips\n  <b>now</b>!");
    // Elements of other names are still read the normal way, with entities decoded and blanks
    // joined.
    EXPECT_STREQ(strings->FindChild(TString("other"))->GetText().CStr(), "a & b");
    EXPECT_STREQ(strings->GetText().CStr(), "");

    TXmlNode plain;
    ASSERT_TRUE(plain.ParseFile(mPath.c_str()));
    TXmlNode* cooked = plain.FindChild(TString("strings"))->FindChild(TString("string"));
    // Read normally, "now" belongs to the child b, and the pieces before and after it are joined
    // with a blank.
    EXPECT_STREQ(cooked->GetText().CStr(), "Fish & chips !");
    EXPECT_EQ(ChildNames(*cooked), "b");
}

TEST_F(XmlFileTest, MissingFileLeavesTheNodeEmpty)
{
    TXmlNode doc;
    EXPECT_FALSE(doc.ParseFile("/nonexistent/qf/none.xml"));
    EXPECT_EQ(doc.ChildCount(), 0u);
}

TEST(XmlWriter, ScoreRecordLayout)
{
    TXmlNode score(TString("score"));
    score.SetAttribute(TString("guid"), TString("g"));
    score.SetAttribute(TString("score"), 5);
    // Attributes go on lines of their own, four blanks deeper than the tag. Values set from code
    // are written in quotes, numbers included.
    EXPECT_STREQ(score.ToString().CStr(), "<score\n    guid=\"g\"\n    score=\"5\">\n</score>\n");

    score.SetAttribute(TString("score"), -12);  // replaces, keeps the order
    EXPECT_STREQ(score.GetAttribute(TString("score")).CStr(), "-12");
}

TEST(XmlWriter, EscapesAndNestsAndReadsBack)
{
    TXmlNode doc;
    ASSERT_TRUE(doc.ParseString("<top n=1><item name=\"a&quot;b &lt;&amp;&gt; 'c'\">x &amp; y</item><e/></top>"));
    TXmlNode* top = doc.FindChild(TString("top"));
    const std::string written = top->ToString().CStr();
    // The value of n was read without quotes and is written without them. The plain apostrophes
    // come back as &apos;, and the text stands on a line of its own at the depth of its element.
    EXPECT_EQ(written,
              "<top\n    n=1>\n"
              "    <item\n        name=\"a&quot;b &lt;&amp;&gt; &apos;c&apos;\">\n    x &amp; y\n    </item>\n"
              "    <e>\n    </e>\n"
              "</top>\n");

    TXmlNode again;
    ASSERT_TRUE(again.ParseString(written.c_str()));
    TXmlNode* item = again.FindChild(TString("top"))->FindChild(TString("item"));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetAttribute(TString("name")).CStr(), "a\"b <&> 'c'");
    // The line breaks and indentation that the writer put around the text are dropped on reading,
    // so they do not build up over repeated saves.
    EXPECT_STREQ(item->GetText().CStr(), "x & y");
}

// A subclass sees every callback and may route content elsewhere.
class TCountingNode : public TXmlNode {
public:
    TXmlNode* OnElement(const TString& name) override
    {
        mEvents.push_back(std::string("element ") + name.CStr());
        // Returning null means that no node takes the element's content.
        return name == TString("skip") ? nullptr : TXmlNode::OnElement(name);
    }
    void OnEndElement(const TString& token) override { mEvents.push_back(std::string("end ") + token.CStr()); }
    std::vector<std::string> mEvents;
};

TEST(XmlReader, CallbacksAreVirtual)
{
    TCountingNode doc;
    ASSERT_TRUE(doc.ParseString("<keep/><skip a=1>here</skip><after/>"));
    // Without a receiving node the content falls to the parent, and the closing tag ends it.
    const std::vector<std::string> expected = {"element keep", "end >", "element skip", "end /skip"};
    // The closing tag of "skip" ended the document node, so "after" is never reported and does not
    // become a child.
    EXPECT_EQ(doc.mEvents, expected);
    EXPECT_EQ(ChildNames(doc), "keep");
    EXPECT_STREQ(doc.GetText().CStr(), "here");
}

} // namespace
