// Small drawing helpers shared by the restaurant's actors: the 2D bracket, sprites that may be
// missing, the pulse of a glowing highlight and string-table look-ups.
#pragma once
#include "displayhandler.h"
#include "tstring.h"

#include <memory>

class TTexture;
class TAnimationPlayer;

// The logical picture every drawing works in.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr float kBodyScale = 1.6666666f;  // actor frames are drawn at five thirds of their size

// Opens the platform's 2D bracket for its lifetime when none is open (nothing without a platform).
class TDraw2d {
public:
    TDraw2d();
    ~TDraw2d();
    TDraw2d(const TDraw2d&) = delete;
    TDraw2d& operator=(const TDraw2d&) = delete;

    // False when there is no platform to draw on.
    bool CanDraw() const { return mCanDraw; }

private:
    bool mBegan = false;
    bool mCanDraw = false;
};

// Draws the texture centred on (x, y) when it is loaded.
void DrawSpriteAt(const std::shared_ptr<TTexture>& texture, float x, float y, float alpha, float scale,
                  float rotation = 0.0f, bool mirrored = false);

// Draws the player's frame at (x, y) when the player exists.
void DrawPlayerAt(TAnimationPlayer* player, float x, float y, float alpha, float scale, bool mirrored = false);

// A triangle wave between 0 and 1 with a period of one second, never below 0.
float GlowPulse(float seconds);

// The string table's text of the label with an optional first argument; "" without a platform.
TString LookUpString(const TString& label, const TString& first = TString());
