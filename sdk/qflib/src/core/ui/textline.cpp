/*
 * Turns UTF-8 text, with markup or literal, into lines of runs and draws them as spans. Layout
 * does the breaking and runs again after a change of text, colour, cursor or literal mode; drawing
 * only reads its result. Draw looks for a recording with the same text and TDrawing values: it
 * draws the device spans again if they still fit the box's place, replays the glyph spans if not,
 * and without a recording rasterises the glyphs and records them. Glyph positions and run heights
 * count quarter pixels, line heights and box offsets whole pixels.
 */
#include "textline.h"

#include "core/ui/textmarkup.h"
#include "debug.h"
#include "fontcache.h"
#include "minivecdraw.h"
#include "enginehub.h"
#include "platform/display/displayenv.h"
#include "saturate.h"
#include "vectorfont.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

using textmarkup::TTag;
using textmarkup::TTagKind;

namespace {

constexpr uint32_t kBlank = 32;
constexpr uint32_t kLineFeed = 10;
constexpr int kQuartersPerPixel = 4;
constexpr float kItalicLeadIn = 2.0f;      // quarter pixels per point of size before an italic run
constexpr int kBoldShiftDivisor = 75;      // bold widens spans by scale x size x 4 / 75 quarters
constexpr int kOutlineShift = 2;           // quarter pixels of the outline passes
constexpr int kUnderlineFirstRow = 6;      // quarter rows below the line's run height
constexpr int kUnderlineRows = 4;
constexpr int kCursorInset = 4;            // the cursor bar stands left of the pen
constexpr int kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2;

// Sizes up to 2^24 times many glyphs pass the int range: positions saturate.
int Round(float v) { return SaturateCast<int>(std::round(v)); }

TFontCache& Fonts()
{
    if (TEngineHub* platform = GetHub(); platform && platform->GetFontCache())
        return *platform->GetFontCache();
    static TFontCache standalone;  // text drawn without a platform (tools, tests)
    return standalone;
}

// The one span renderer of the program; made and calibrated on first use.
TDxSpanRenderer* SpanRenderer()
{
    if (TEngineHub* platform = GetHub()) {
        if (platform->GetSpanRenderer() == nullptr) {
            auto* renderer = new TDxSpanRenderer();
            platform->SetSpanRenderer(renderer);
            renderer->Calibrate();
        }
        // The cast gives null if the platform holds a renderer of another type, and Draw then
        // draws nothing.
        return dynamic_cast<TDxSpanRenderer*>(platform->GetSpanRenderer());
    }
    static std::unique_ptr<TDxSpanRenderer> standalone;
    if (!standalone) {
        standalone = std::make_unique<TDxSpanRenderer>();
        standalone->Calibrate();
    }
    return standalone.get();
}

float DisplayScale()
{
    TDisplayEnvironment& env = DisplayEnvironment();
    // Only an embedded environment scales here; elsewhere the origins, cursor bars and underlines
    // that use this value stay as they are.
    return env.IsEmbedded() ? env.GetDisplayScale() : 1.0f;
}

class TDxTextPainter : public TTextPainter {
public:
    explicit TDxTextPainter(TDxSpanRenderer& renderer) : mRenderer(renderer) {}
    bool Begin(float originX, float originY, int shift) override { return mRenderer.Begin(originX, originY, shift); }
    void SetColour(const TColor& c) override
    {
        // Locked, so that the colours inside glyph programs do not override the text's.
        mRenderer.SetLock(false);
        // The lock is lifted just for this call, or the renderer would keep the colour of the pass
        // before. The casts cut off the fraction: 0.5 times 255 is 127.5 and becomes 127.
        mRenderer.SetColour(mRenderer.MakeColour(static_cast<int>(c.r * 255.0f), static_cast<int>(c.g * 255.0f),
                                                 static_cast<int>(c.b * 255.0f), static_cast<int>(c.a * 255.0f)));
        mRenderer.SetLock(true);
    }
    void DrawGlyph(const TVectorFont* font, uint32_t code, int x, int y, float scale, bool italic,
                   bool edgesOnly) override
    {
        ::DrawGlyph(&mRenderer, font, code, x, y, scale, scale, italic, edgesOnly);
    }
    void DrawColumn(int x, int yTop, int yBottom) override { mRenderer.DrawColumn(x, yTop, yBottom); }
    void DrawSpan(int x1, int x2, int y) override { mRenderer.DrawSpan(x1, x2, y); }
    void Flush() override { mRenderer.Flush(); }

private:
    TDxSpanRenderer& mRenderer;
};

// While this is false, Draw rasterises every time and neither looks for recordings nor adds one.
bool gRecording = true;

// What the glyph rasteriser asked of the span renderer: a span, or a colour.
struct TSpanOp {
    bool colour = false;
    int32_t x1 = 0, x2 = 0, y = 0;  // a colour keeps its value in x1
};

// Passes what the glyph rasteriser draws on to the renderer and keeps it.
class TSpanRecorder : public TSpanRenderer {
public:
    TSpanRecorder(TSpanRenderer& target, std::vector<TSpanOp>& ops) : mTarget(target), mOps(ops) {}
    void DrawSpan(int x1, int x2, int y) override
    {
        // Spans and colours go into one list in the order of the calls, so that a colour set
        // inside a glyph applies to the same spans on a replay.
        mOps.push_back({false, x1, x2, y});
        mTarget.DrawSpan(x1, x2, y);
    }
    void SetColour(uint32_t argb) override
    {
        // The bits survive the trip through a signed field: 0xFF000000 is kept as -16777216 and
        // becomes 0xFF000000 again when the replay casts it back.
        mOps.push_back({true, static_cast<int32_t>(argb), 0, 0});
        mTarget.SetColour(argb);
    }
    uint32_t MakeColour(int r, int g, int b, int a) override { return mTarget.MakeColour(r, g, b, a); }

private:
    TSpanRenderer& mTarget;
    std::vector<TSpanOp>& mOps;
};

// A face names a file of the fonts folder, with or without the folder in front.
bool ResolveFace(const std::string& value, TString& face)
{
    std::string name = value;
    for (const char* prefix : {"fonts\\", "fonts/"})
        if (name.compare(0, 6, prefix) == 0)
            name.erase(0, 6);
    // What is left must be a bare file name: "fonts/a.fnt" has become "a.fnt" and passes, while
    // "../a.fnt" and "c:a.fnt" are turned down. On a refusal face keeps its old value, so a font
    // tag with such a face goes on with the current one.
    if (name.empty() || name[0] == '.' || name.find_first_of("\\/:") != std::string::npos)
        return false;
    face = TString((std::string(TTextLine::kFontsFolder) + name).c_str());
    return true;
}

bool ItalicLeadIn(const TTextLine::TRun& run, const TTextLine::TRun* previous)
{
    // Only the first of adjoining italic runs gets the lead-in, so a bold tag in the middle of
    // italic text opens no gap.
    return run.italic && !(previous && previous->italic);
}

} // namespace

// One drawing of the text: what it was drawn with, and the spans of each glyph in drawing order.
// The spans lie relative to the pass's origin, so they hold wherever the box lies.
struct TTextLine::TDrawing {
    bool literal = false;
    int cursor = kNoCursor;
    int firstLine = 0;
    float scale = 0.0f;
    float displayScale = 0.0f;   // the glyphs'
    float embeddedScale = 0.0f;  // the cursor's and underlines'
    int rectHeight = 0;
    int spacing = 0;

    bool operator==(const TDrawing&) const = default;
};

// Holds a drawing at two levels. The ops are relative to the pass's origin and can be replayed
// through DrawWith wherever the box lies; the device spans skip that walk but serve only while
// SpansFit agrees.
struct TTextLine::TRecording {
    TString text;
    TDrawing drawing;
    std::vector<TSpanOp> ops;
    // A glyph's ops begin where those of the glyph before end. With ends 3, 3 and 7, the first
    // glyph owns ops 0 to 2, the second, perhaps a blank, owns none, and the third owns 3 to 6.
    std::vector<size_t> glyphEnds;  // the end of each glyph's ops
    // What the renderer drew of it last, as device spans, with where the box lay and the
    // renderer's line offsets then: drawn again as they are while those stay.
    std::vector<sys::TSpan> spans;
    bool hasSpans = false;
    int spansLeft = 0, spansTop = 0;
    float offsets[3] = {};

    bool SpansFit(const TRect& rect) const
    {
        return hasSpans && spansLeft == rect.left && spansTop == rect.top &&
               offsets[0] == TDxSpanRenderer::StartOffsetX() && offsets[1] == TDxSpanRenderer::EndOffsetX() &&
               offsets[2] == TDxSpanRenderer::OffsetY();
    }
    void KeepSpans(std::vector<sys::TSpan>&& drawn, const TRect& rect)
    {
        spans = std::move(drawn);
        hasSpans = true;
        spansLeft = rect.left;
        spansTop = rect.top;
        offsets[0] = TDxSpanRenderer::StartOffsetX();
        offsets[1] = TDxSpanRenderer::EndOffsetX();
        offsets[2] = TDxSpanRenderer::OffsetY();
    }
};

namespace {

// Draws through the platform's painter, keeping the spans of every glyph in a recording, or
// replaying a recording's spans in place of the glyphs.
class TRecordingPainter : public TTextPainter {
public:
    TRecordingPainter(TTextPainter& painter, TSpanRenderer& renderer, std::vector<TSpanOp>& ops,
                      std::vector<size_t>& glyphEnds, bool replay)
        : mPainter(painter), mRenderer(renderer), mOps(ops), mGlyphEnds(glyphEnds), mReplay(replay)
    {
    }
    bool Begin(float originX, float originY, int shift) override
    {
        // DrawRun draws no glyphs in a pass that cannot begin, so one such pass makes the whole
        // recording incomplete.
        const bool drawing = mPainter.Begin(originX, originY, shift);
        mComplete = mComplete && drawing;
        return drawing;
    }
    void SetColour(const TColor& colour) override { mPainter.SetColour(colour); }
    void DrawGlyph(const TVectorFont* font, uint32_t code, int x, int y, float scale, bool italic,
                   bool edgesOnly) override
    {
        if (!mReplay) {
            // The glyph goes to the renderer through the recorder, so it appears on the display
            // and in the ops in one go.
            TSpanRecorder recorder(mRenderer, mOps);
            ::DrawGlyph(&recorder, font, code, x, y, scale, scale, italic, edgesOnly);
            // Stored also for a glyph without spans, because the replay finds glyphs by their
            // count alone.
            mGlyphEnds.push_back(mOps.size());
            return;
        }
        if (mGlyph >= mGlyphEnds.size()) {
            mComplete = false;  // our bug: a replay that draws more glyphs than were recorded
            ::DrawGlyph(&mRenderer, font, code, x, y, scale, scale, italic, edgesOnly);
            return;
        }
        const size_t from = mGlyph == 0 ? 0 : mGlyphEnds[mGlyph - 1];
        for (size_t i = from; i < mGlyphEnds[mGlyph]; ++i) {
            const TSpanOp& op = mOps[i];
            if (op.colour)
                mRenderer.SetColour(static_cast<uint32_t>(op.x1));
            else
                mRenderer.DrawSpan(op.x1, op.x2, op.y);
        }
        ++mGlyph;
    }
    // Cursor bars and underlines are not kept among the ops. DrawRun asks for them on a replay as
    // well, so only the rasterising of glyphs is spared.
    void DrawColumn(int x, int yTop, int yBottom) override { mPainter.DrawColumn(x, yTop, yBottom); }
    void DrawSpan(int x1, int x2, int y) override { mPainter.DrawSpan(x1, x2, y); }
    void Flush() override { mPainter.Flush(); }

    // Every pass could draw (and a replay met exactly its recorded glyphs).
    bool Complete() const { return mComplete && (!mReplay || mGlyph == mGlyphEnds.size()); }

private:
    TTextPainter& mPainter;
    TSpanRenderer& mRenderer;
    std::vector<TSpanOp>& mOps;
    std::vector<size_t>& mGlyphEnds;
    bool mReplay;
    size_t mGlyph = 0;
    bool mComplete = true;
};

} // namespace

void TTextLine::EnableRecording(bool on)
{
    gRecording = on;
}

TTextLine* TTextLine::Create(const TString& text, int width, int height, int flags, const TString& fontName,
                             int fontSize, const TColor& colour)
{
    // Called for its effect, not its result: the renderer is made and calibrated before the first
    // layout.
    SpanRenderer();
    return new TTextLine(text, width, height, flags, fontName, fontSize, colour);
}

TTextLine::TTextLine(const TString& text, int width, int height, int flags, const TString& fontName, int fontSize,
                     const TColor& colour)
    : mText(text), mWidth(width), mHeight(height), mFontName(fontName), mFontSize(fontSize), mColour(colour),
      mFlags(flags)
{
    Layout();
}

TTextLine::~TTextLine() = default;

void DeleteTextLine(TTextLine* line)
{
    delete line;
}

void TTextLine::SetText(const TString& text)
{
    // Layout walks the whole text, so an unchanged value returns before it, here and in the other
    // setters.
    if (text == mText)
        return;
    mText = text;
    Layout();
}

void TTextLine::SetColour(const TColor& colour)
{
    if (colour.r == mColour.r && colour.g == mColour.g && colour.b == mColour.b && colour.a == mColour.a)
        return;
    mColour = colour;
    Layout();
}

void TTextLine::SetLiteral(bool literal)
{
    if (literal == mLiteral)
        return;
    mLiteral = literal;
    Layout();
}

void TTextLine::SetCursor(int byteIndex)
{
    // All negative indexes become the one value for no cursor, so that going from one to another
    // does not cause a new layout.
    if (byteIndex < 0)
        byteIndex = kNoCursor;
    if (byteIndex == mCursor)
        return;
    mCursor = byteIndex;
    Layout();
}

namespace {

// Everything a wrap at the last blank of a line goes back to.
struct TWrapPoint {
    int position = 0;
    float pen = 0.0f;
    size_t runCount = 0;
    TTextLine::TRun run;
    bool visible = false;
    bool cursorDone = false;
    TTextLine::TLayoutState state;
};

// Copies what a layout state means: the styles above the index are free slots, so a wrap
// point saved at every blank costs one or two style copies, not the whole stack.
void CopyState(const TTextLine::TLayoutState& from, TTextLine::TLayoutState& to)
{
    // styleIndex can count past the last slot when font tags nest too deeply, so the copy is
    // limited to the slots that exist. The index itself is copied unlimited, which keeps later end
    // tags in step.
    const int used = std::min(from.styleIndex, TTextLine::kMaxStyles - 1);
    for (int i = 0; i <= used; ++i)
        to.styles[i] = from.styles[i];
    to.styleIndex = from.styleIndex;
    to.bold = from.bold;
    to.italic = from.italic;
    to.underline = from.underline;
    std::copy(std::begin(from.alignments), std::end(from.alignments), std::begin(to.alignments));
    to.alignmentIndex = from.alignmentIndex;
    to.linkId = from.linkId;
    to.outline = from.outline;
    to.outlineColour = from.outlineColour;
}

} // namespace

// Works in three nested loops: over lines, over the runs of a line and over the characters of a
// run. All share position, a byte index into the text, while pen counts quarter pixels from the
// start of the line. A run ends at a tag, at the cursor or with its line. A line ends at a line
// feed, at a break, paragraph or alignment tag, at a wrap or at the end of the text.
void TTextLine::Layout()
{
    mState = TLayoutState();
    // The line's own font, size and colour form style 0. End tags lower the index only while it is
    // above 0, so surplus ones cannot remove it.
    mState.styles[0] = TStyle{mFontName, mFontSize, mColour};
    int alignmentOverride = kNoAlignment;
    mLeftExtent = INT_MAX;
    mRightExtent = 0;
    mLines.clear();
    int total = 0;

    const char* text = mText.CStr();
    const int length = mText.Length();
    // The byte cursor counts only in literal text; markup has a cursor tag instead. An index past
    // the end is ignored, not cut down, so a caller may set the cursor before the longer text it
    // belongs to: index 5 shows nothing with 4 bytes and appears once SetText brings a fifth.
    const bool hasCursor = mLiteral && mCursor != kNoCursor && mCursor <= length;
    bool cursorDone = !hasCursor;
    int position = 0;
    // The second condition gives an empty text with the cursor at 0 one line, so that an empty
    // field still shows its cursor. It does the same for a cursor behind a final line feed.
    while (position < length || !cursorDone) {
        auto line = std::make_shared<TLine>();
        float pen = 0.0f;
        int pad = 0;
        bool alignmentChanged = false;
        bool lineHasCharacter = false;
        TWrapPoint blank;
        blank.position = position;
        bool lineEnded = false;
        while (!lineEnded) {
            const TStyle& style = mState.Style();
            TRun run;
            run.font = Fonts().GetFont(style.face);
            run.size = style.size;
            const int fontHeight = run.font ? std::max(run.font->GetEmHeight(), run.font->GetFullHeight()) : 0;
            // Quarter pixels per font unit, from the taller of the two heights: size 12 and a
            // height of 1000 give 48 / 1000 = 0.048. A missing font or a height of 0 gives scale 0
            // instead of a division by zero.
            run.scale = fontHeight > 0 ? static_cast<float>(kQuartersPerPixel * run.size) / static_cast<float>(fontHeight) : 0.0f;
            run.runHeight = run.font ? Round(static_cast<float>(run.font->GetLineHeight()) * run.scale) : 0;
            run.colour = style.colour;
            run.bold = mState.bold;
            run.italic = mState.italic;
            run.underline = mState.underline;
            run.linkId = mState.linkId;
            run.outline = mState.outline;
            run.outlineColour = mState.outlineColour;
            run.first = position;
            run.startX = Round(pen) / kQuartersPerPixel;
            // At size 12 the lead-in is 24 quarters, or 6 pixels. It is stored in the run because
            // DrawRun has to move its pen by the same amount.
            if (ItalicLeadIn(run, line->runs.empty() ? nullptr : &line->runs.back()))
                run.leadIn = kItalicLeadIn * static_cast<float>(run.size);
            pen += run.leadIn;
            bool visible = false;
            bool fontMissingLogged = false;

            for (;;) {
                // The cursor closes the run, because DrawRun puts the bar where a run ends. The
                // text behind it goes on in a new run on the same line.
                if (!cursorDone && position >= mCursor) {
                    run.cursor = visible = cursorDone = true;
                    run.end = position;
                    break;
                }
                if (position >= length) {
                    run.end = length;
                    lineEnded = true;
                    break;
                }
                TTag tag;
                // A '<' that opens no readable tag falls through and is laid out like any other
                // character.
                if (!mLiteral && text[position] == '<' && textmarkup::ReadTag(text, length, position, kMaxTagChars, tag)) {
                    // The run took its style when it began, so what the tag changes applies from
                    // the next run on.
                    run.end = position;
                    position += tag.length;
                    std::string value;
                    int number = 0;
                    TColor colour;
                    switch (tag.kind) {
                    case TTagKind::kBreak:
                        if (textmarkup::FindAttribute(tag, "pad", value) && textmarkup::ParseInteger(value, number))
                            pad = number;
                        lineEnded = true;
                        break;
                    case TTagKind::kEndParagraph: lineEnded = true; break;
                    case TTagKind::kLink:
                        if (textmarkup::FindAttribute(tag, "id", value) && textmarkup::ParseInteger(value, number))
                            mState.linkId = number;
                        break;
                    case TTagKind::kEndLink: mState.linkId = kNoLink; break;
                    case TTagKind::kBold: mState.bold = true; break;
                    case TTagKind::kEndBold: mState.bold = false; break;
                    case TTagKind::kItalic: mState.italic = true; break;
                    case TTagKind::kEndItalic: mState.italic = false; break;
                    case TTagKind::kUnderline: mState.underline = true; break;
                    case TTagKind::kEndUnderline: mState.underline = false; break;
                    // Marks the run that ends here, not the next one, since the bar stands at a
                    // run's end. Being visible also lets a run without characters keep its height.
                    case TTagKind::kCursor: run.cursor = visible = true; break;
                    case TTagKind::kCenter:
                    case TTagKind::kLeft:
                    case TTagKind::kRight: {
                        const int alignment = tag.kind == TTagKind::kCenter ? kAlignCenter
                                              : tag.kind == TTagKind::kLeft ? kAlignLeft
                                                                            : kAlignRight;
                        // The index goes on counting when the stack is full, though nothing is
                        // stored then. Otherwise the end tag of the alignment left out would
                        // remove an outer one.
                        if (++mState.alignmentIndex < kMaxAlignments)
                            mState.alignments[mState.alignmentIndex] = alignment;
                        // An alignment holds for whole lines, so the tag ends the current one and
                        // acts from the next. In "<center>Hi" the first line has a single empty
                        // run of size 0, and "Hi" is centred on the second.
                        lineEnded = alignmentChanged = true;
                        break;
                    }
                    case TTagKind::kEndCenter:
                    case TTagKind::kEndLeft:
                    case TTagKind::kEndRight:
                        if (mState.alignmentIndex > 0)
                            --mState.alignmentIndex;
                        lineEnded = alignmentChanged = true;
                        break;
                    case TTagKind::kFont: {
                        TStyle pushed = mState.Style();
                        if (textmarkup::FindAttribute(tag, "size", value) && textmarkup::ParseInteger(value, number))
                            pushed.size = number;
                        if (textmarkup::FindAttribute(tag, "color", value) && textmarkup::ParseColour(value, colour))
                            pushed.colour = colour;
                        if (textmarkup::FindAttribute(tag, "face", value))
                            ResolveFace(value, pushed.face);
                        // Pushed even if no attribute could be read, so that the end tag has
                        // something to remove. Past the last slot only the index grows, as with
                        // the alignments.
                        if (++mState.styleIndex < kMaxStyles)
                            mState.styles[mState.styleIndex] = pushed;
                        break;
                    }
                    case TTagKind::kEndFont:
                        if (mState.styleIndex > 0)
                            --mState.styleIndex;
                        break;
                    case TTagKind::kOutline:
                        // Without a readable colour the tag changes nothing, and an outline
                        // already on stays on.
                        if (textmarkup::FindAttribute(tag, "color", value) && textmarkup::ParseColour(value, colour)) {
                            mState.outline = true;
                            mState.outlineColour = colour;
                        }
                        break;
                    case TTagKind::kEndOutline:
                        mState.outline = false;
                        mState.outlineColour = TColor();
                        break;
                    case TTagKind::kUnknown: break;
                    }
                    break;
                }

                int bytes = 1;
                const uint32_t code = DecodeUtf8(text, length, position, bytes);
                bytes = std::min(bytes, length - position);  // a sequence cut short by the end
                if (code == kLineFeed) {
                    run.end = position;
                    position += bytes;
                    lineEnded = true;
                    break;
                }
                if (code == kBlank) {
                    // Saved before the blank's own advance, so that a wrap here leaves the blank
                    // out of the line's width. Each blank overwrites the one before, which makes
                    // the wrap go back to the last one reached.
                    blank.position = position;
                    blank.pen = pen;
                    blank.runCount = line->runs.size();
                    blank.run = run;
                    blank.visible = visible;
                    blank.cursorDone = cursorDone;
                    CopyState(mState, blank.state);
                }
                float advance = 0.0f;
                if (run.font) {
                    advance = GetGlyphAdvance(run.font, code, run.scale);
                } else if (!fontMissingLogged) {
                    // Logged once per run, not for each character. Without a font the characters
                    // add no width, but position still moves on, so the loop ends.
                    DebugLog("ERROR: FONT missing in text when attempting to render string %s.", text);
                    fontMissingLogged = true;
                }
                // Take glyphs 8 quarters wide, the text "aaa bbb" and a box of 12 pixels, or 48
                // quarters. The blank at byte 3 is saved with pen 24, and the second b ends at 48
                // and still fits. The third would reach 56, so the line ends at byte 3 and the
                // next starts at byte 4.
                if (Round(pen + advance) > SaturatingMul(kQuartersPerPixel, mWidth)) {
                    // A saved pen of 0 means that no blank was met or that it opens the line;
                    // breaking there would leave nothing in front of the break.
                    if (blank.pen > 0.0f && blank.position != 0) {
                        // Back to the last blank, which is consumed; the state is what it was there.
                        line->runs.resize(blank.runCount);
                        // Tags read since the blank are undone along with the text, as the next
                        // line starts behind the blank and reads them again.
                        run = blank.run;
                        visible = blank.visible;
                        cursorDone = blank.cursorDone;
                        CopyState(blank.state, mState);
                        pen = blank.pen;
                        run.end = blank.position;
                        position = blank.position + 1;
                        lineEnded = true;
                        break;
                    }
                    // A word too wide for the line is broken before the glyph that does not fit.
                    // If that glyph is the first of its line it is placed all the same, since
                    // position would otherwise never move on and the loop would not end.
                    if (lineHasCharacter) {
                        run.end = position;
                        lineEnded = true;
                        break;
                    }
                }
                pen += advance;
                position += bytes;
                visible = lineHasCharacter = true;
            }

            run.end = std::min(run.end, length);
            run.endX = Round(pen) / kQuartersPerPixel;
            // A run that shows nothing must not make its line higher, so a pair of font tags with
            // a large size and nothing between them has no effect on the height.
            if (!visible) {
                run.size = 0;
                run.runHeight = 0;
            }
            line->runs.push_back(run);
        }

        for (const TRun& run : line->runs) {
            line->height = std::max(line->height, run.size);
            line->runHeight = std::max(line->runHeight, run.runHeight);
        }
        // The pad of a break tag is added once, below the tallest run: sizes 12 and 16 with a pad
        // of 4 give a height of 20.
        line->height = SaturatingAdd(line->height, pad);
        const int lineWidth = Round(pen) / kQuartersPerPixel;
        const int alignment = alignmentOverride != kNoAlignment ? alignmentOverride
                              : (mFlags & kHAlignCenter)        ? kAlignCenter
                              : (mFlags & kHAlignRight)         ? kAlignRight
                                                                : kAlignLeft;
        // The offset stays fixed while the factor is multiplied by the drawing scale, which keeps
        // the line centred at any scale. A box 200 wide and a line of 80 give 100 and -40: the
        // line starts at 60 for scale 1 and at 20 for scale 2.
        if (alignment == kAlignCenter) {
            line->xOffset = mWidth / 2;
            line->xOffsetFactor = -static_cast<float>(lineWidth) / 2.0f;
        } else if (alignment == kAlignRight) {
            line->xOffset = mWidth;
            line->xOffsetFactor = -static_cast<float>(lineWidth);
        }
        // Set after this line's alignment was chosen, so it applies from the next line and then
        // takes precedence over the flags.
        if (alignmentChanged)
            alignmentOverride = mState.Alignment();
        mLeftExtent = std::min(mLeftExtent, line->xOffset);
        mRightExtent = std::max(mRightExtent, SaturatingAdd(line->xOffset, Round(pen)));
        total = SaturatingAdd(total, line->height);
        mLines.push_back(std::move(line));
    }

    mContentHeight = total;
    mTopOffset = 0;
    mOffsetFactor = 0.0f;
    if (mFlags & kVAlignCenter) {
        // Split like the horizontal offsets: a height of 100 and content of 40 give 50 and -20, so
        // at scale 1 the text starts 30 below the top.
        mTopOffset = mHeight / 2;
        mOffsetFactor = -static_cast<float>(total) / 2.0f;
    } else if (mFlags & kVAlignBottom) {
        mTopOffset = mHeight;
        mOffsetFactor = -static_cast<float>(total);
    }
}

TTextLine::TRecording* TTextLine::FindRecording(const TDrawing& drawing)
{
    for (auto it = mRecordings.begin(); it != mRecordings.end(); ++it) {
        if (!((*it)->drawing == drawing && (*it)->text == mText))
            continue;
        // Moves the match to the front and leaves the others in order. Draw relies on this twice:
        // it erases the first recording when a replay fails, and it drops the last one, unused for
        // the longest time, when there are too many.
        std::rotate(mRecordings.begin(), it, it + 1);
        return mRecordings.front().get();
    }
    return nullptr;
}

void TTextLine::Draw(const TRect& rect, float scale, int extraLineSpacing)
{
    TDxSpanRenderer* renderer = SpanRenderer();
    if (renderer == nullptr)
        return;
    TDxTextPainter painter(*renderer);
    if (!gRecording) {
        ++mRasterisedDraws;
        DrawWith(painter, rect, scale, extraLineSpacing);
        return;
    }
    const TDrawing drawing{mLiteral,
                           mCursor,
                           mFirstLine,
                           scale,
                           DisplayEnvironment().GetDisplayScale(),
                           DisplayScale(),
                           rect.bottom - rect.top,
                           extraLineSpacing};
    // What the renderer draws is kept as device spans too: a text that stays where it is draws
    // them again directly.
    std::vector<sys::TSpan> drawn;
    // Pending spans go out first, so that the capture starts with the spans of this text.
    renderer->Flush();
    if (TRecording* found = FindRecording(drawing)) {
        if (found->SpansFit(rect)) {
            renderer->DrawCaptured(found->spans);
            return;
        }
        renderer->CaptureInto(&drawn);
        TRecordingPainter replay(painter, *renderer, found->ops, found->glyphEnds, true);
        DrawWith(replay, rect, scale, extraLineSpacing);
        // The renderer was given a pointer to a local vector, so capturing has to stop before the
        // vector is moved from or goes out of scope.
        renderer->CaptureInto(nullptr);
        // A replay that did not match its recording drops it, and the next draw with these values
        // rasterises again. FindRecording has put it first, so the first one is the right one to
        // erase.
        if (!replay.Complete())
            mRecordings.erase(mRecordings.begin());
        else
            found->KeepSpans(std::move(drawn), rect);
        return;
    }
    ++mRasterisedDraws;
    auto recording = std::make_unique<TRecording>();
    recording->text = mText;
    recording->drawing = drawing;
    renderer->CaptureInto(&drawn);
    TRecordingPainter recorder(painter, *renderer, recording->ops, recording->glyphEnds, false);
    DrawWith(recorder, rect, scale, extraLineSpacing);
    renderer->CaptureInto(nullptr);
    if (!recorder.Complete())
        return;  // a pass that could not draw recorded nothing
    recording->KeepSpans(std::move(drawn), rect);
    mRecordings.insert(mRecordings.begin(), std::move(recording));
    // A draw adds at most one recording, so removing one is enough to keep the limit.
    if (mRecordings.size() > kMaxRecordings)
        mRecordings.pop_back();
}

void TTextLine::DrawWith(TTextPainter& painter, const TRect& rect, float scale, int extraLineSpacing) const
{
    float y = scale * mOffsetFactor + static_cast<float>(mTopOffset);
    const float rectHeight = static_cast<float>(rect.bottom - rect.top);
    // Lines before mFirstLine are passed over without moving y, so the first one drawn takes the
    // place at the top.
    for (size_t index = static_cast<size_t>(mFirstLine); index < mLines.size(); ++index) {
        const TLine& line = *mLines[index];
        float pen = 0.0f;
        for (const TRun& run : line.runs) {
            const float bottom = scale * static_cast<float>(run.size) + y;
            // A run that would cross the lower edge is left out with the rest of its line, not
            // clipped: with y 20, size 12 and a box 30 high, bottom is 32. The lines after it are
            // still tried.
            if (bottom < 0.0f || bottom > rectHeight)
                break;
            DrawRun(painter, line, run, pen, rect, y, scale);
        }
        // The extra spacing is scaled together with the height: 16 and 2 at scale 1.5 move y by
        // 27.
        y += static_cast<float>(SaturatingAdd(line.height, extraLineSpacing)) * scale;
    }
}

void TTextLine::DrawRun(TTextPainter& painter, const TLine& line, const TRun& run, float& pen, const TRect& rect,
                        float y, float scale) const
{
    // The lead-in moves the pen as in the layout, even for a run that shows nothing.
    const float leadIn = scale * run.leadIn;
    // A run without characters is still drawn if it carries the cursor, as in an empty edit field.
    if (run.font == nullptr || (run.first >= run.end && !run.cursor)) {
        pen += leadIn;
        return;  // nothing to show (tags alone make empty runs)
    }
    struct TPass {
        TColor colour;
        int shift;
        bool edgesOnly;
    };
    TPass passes[3];
    int passCount = 0;
    if (!run.outline) {
        // The shift is at least one quarter, so small bold text still differs from plain: size 12
        // at scale 1 gives 48 / 75, cut to 0 and raised to 1, while size 40 gives 160 / 75, cut to
        // 2.
        const int boldShift = std::max(1, static_cast<int>(scale * static_cast<float>(run.size) * 4.0f / kBoldShiftDivisor));
        passes[passCount++] = {run.colour, run.bold ? boldShift : 0, false};
    } else {
        // The order matters, since each pass paints over the ones before: the text colour, then
        // the outline colour shifted the other way, and last the edges alone in the text colour.
        // Bold has no effect on an outlined run.
        passes[passCount++] = {run.colour, kOutlineShift, false};
        passes[passCount++] = {run.outlineColour, -kOutlineShift, false};
        passes[passCount++] = {run.colour, -kOutlineShift, true};
    }

    const float ds = DisplayScale();
    auto device = [ds](float v) { return ds == 1.0f ? Round(v) : Round(v * ds); };
    float originX = scale * line.xOffsetFactor + static_cast<float>(line.xOffset + rect.left);
    float originY = y + static_cast<float>(rect.top);
    if (ds != 1.0f) {
        // The box edge is rounded by itself and the offset inside the box is added afterwards, so
        // all lines start from the same whole device pixel. With ds 1.5, left 11 and an offset of
        // 20, this is 30 + 17 = 47.
        originX = (scale * line.xOffsetFactor + static_cast<float>(line.xOffset)) * ds +
                  static_cast<float>(Round(static_cast<float>(rect.left) * ds));
        originY = static_cast<float>(Round(static_cast<float>(rect.top) * ds)) + y * ds;
    }
    // Lowers a smaller run so that the runs of a line end at the same depth: run heights of 64 and
    // 48 put the smaller one 16 quarters down.
    const int glyphTop = line.runHeight - run.runHeight;
    const float size = static_cast<float>(run.size);
    const char* text = mText.CStr();
    const int length = mText.Length();
    const float startPen = pen;
    float endPen = pen;
    for (int p = 0; p < passCount; ++p) {
        // Each pass starts again from the same pen, so that its glyphs lie over those of the pass
        // before apart from the shift.
        float passPen = startPen + leadIn;
        const bool drawing = painter.Begin(originX, originY, passes[p].shift);
        if (drawing)
            painter.SetColour(passes[p].colour);
        for (int i = run.first; i < run.end;) {
            int bytes = 1;
            const uint32_t code = DecodeUtf8(text, length, i, bytes);
            i += bytes;
            // Without a drawing pass the characters are still walked, because the next run needs
            // the pen from behind this one.
            if (drawing)
                painter.DrawGlyph(run.font, code, Round(passPen), glyphTop, scale * run.scale, run.italic,
                                  passes[p].edgesOnly);
            // The sum stays unrounded and only the glyph's position is rounded, so errors do not
            // add up: advances of 2.4 place three glyphs at 0, 2 and 5.
            passPen += scale * GetGlyphAdvance(run.font, code, run.scale);
        }
        endPen = passPen;
        if (!drawing)
            continue;
        if (run.cursor) {
            // The bar moves left of the pen but not out of the line: a pen of 2 would give -2 and
            // is held at 0.
            const int x = std::max(0, Round(passPen) - kCursorInset);
            const int bottom = SaturatingAdd(glyphTop, SaturateCast<int>(size * scale * 4.0f));
            painter.DrawColumn(device(static_cast<float>(x)), device(static_cast<float>(glyphTop)),
                               device(static_cast<float>(bottom)));
        }
        if (run.underline) {
            // Under italic text the underline moves to the left, by 13 quarters for size 12 at
            // scale 1.
            const int italicShift = run.italic ? SaturateCast<int>((size * scale - 2.0f) * 4.0f / 3.0f) : 0;
            // Measured from the pen before the lead-in, so the underline covers that gap too.
            const int x1 = Round(startPen) - italicShift;
            const int x2 = Round(passPen) - italicShift;
            // Four rows next to each other make one bar: a run height of 48 at display scale 1
            // gives rows 54 to 57.
            for (int row = 0; row < kUnderlineRows; ++row)
                painter.DrawSpan(device(static_cast<float>(x1)), device(static_cast<float>(x2)),
                                 device(static_cast<float>(line.runHeight) + static_cast<float>(kUnderlineFirstRow + row)));
        }
        // Flushed pass by pass, so that the spans of one pass are out before the next begins with
        // another shift and colour.
        painter.Flush();
    }
    pen = endPen;
}
