// The tray picture with its number badge: on a ready plate and in the waitress's hands.
#pragma once
#include "rect.h"
#include "tstring.h"

#include <memory>

class TTextLine;
class TTexture;

class TTray {
public:
    // Loads the tray and badge pictures and the badge's text line.
    TTray();
    virtual ~TTray();
    TTray(const TTray&) = delete;
    TTray& operator=(const TTray&) = delete;

    // The tray centred on (x, y) with the number on its badge.
    void Draw(float x, float y, int number);
    // The hit rectangle relative to the tray's point, badge included.
    TRect GetRect() const;

private:
    std::shared_ptr<TTexture> mTray;
    std::shared_ptr<TTexture> mBadge;
    TTextLine* mNumberText = nullptr;  // owned
};
