// Prints microseconds per layout of a wrapped, marked-up paragraph, per layout of a changing
// score label, and per drawing of the paragraph through the span renderer.
#include "textline.h"

#include "text/textfixtures.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Times text layout and drawing against a fixture display and a test font, printing the mean of
// many rounds for each. The paragraph's TTextLine is first laid out repeatedly and then reused for
// the drawing test, while a second one plays the score label. Layout is triggered through SetText
// with a text that differs from the previous round's.
constexpr int kLayoutRounds = 2000;
constexpr int kLabelRounds = 20000;
constexpr int kDrawRounds = 200;

std::string Paragraph()
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "Seat the <b>hungry</b> guests at a <font color=\"ff8000\" size=\"30\">table</font> of their "
                "<i>own colour</i> for a bonus.<br pad=\"2\">";
    return text;
}

// Passes the round number to the work so that it can vary its input. The result is a mean over all
// rounds, so `rounds` must be above zero.
template <typename F>
double MicrosecondsPer(int rounds, F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        work(i);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

} // namespace

int main()
{
    fixtures::TDisplayFixture display;
    textfixtures::TFontFolder fonts;
    // The font environment points into `display`, which is declared first and so outlives `fonts`.
    fonts.env.handler = &display.handler;
    const TColor white{1, 1, 1, 1};
    const std::string paragraph = Paragraph();
    const std::string changed = paragraph + "!";  // every round lays out a different text
    TTextLine* line = TTextLine::Create("", 500, 400, TTextLine::kHAlignCenter, "fonts\\test.mvec", 20, white);

    const double layout = MicrosecondsPer(kLayoutRounds, [&](int i) {
        // Even rounds set the longer text and odd rounds the plain one, so no round repeats the
        // text before it.
        line->SetText(i & 1 ? paragraph.c_str() : changed.c_str());
    });
    TTextLine* label = TTextLine::Create("0", 120, 30, TTextLine::kHAlignRight, "fonts\\test.mvec", 24, white);
    const double counter = MicrosecondsPer(kLabelRounds, [&](int i) {
        // The values run 0, 25, 50 up to 499975, so the label grows from one digit to six.
        label->SetText(TString::FormatString("<b>%d</b>", i * 25));
    });
    // Fixes the text to be drawn, whatever the layout rounds ended on.
    line->SetText(paragraph.c_str());
    // One frame encloses all the drawing rounds, which keeps its setup and end out of the measured
    // time.
    display.handler.BeginDraw(false);
    display.handler.Begin2d();
    const double draw = MicrosecondsPer(kDrawRounds, [&](int) { line->Draw({150, 100, 650, 500}, 1.0f, 0); });
    display.handler.End2d();
    display.handler.EndDraw(false);

    std::printf("paragraph layout: %.1f us (%zu bytes, %zu lines)\n", layout, paragraph.size(), line->GetLines().size());
    std::printf("score label layout: %.2f us\n", counter);
    std::printf("paragraph draw: %.1f us\n", draw);
    DeleteTextLine(label);
    DeleteTextLine(line);
    return 0;
}
