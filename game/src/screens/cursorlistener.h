// Turns the buttons' hover, press and release messages into the matching mouse pointer.
#pragma once
#include "windowmanager.h"

#include "screens/cursorset.h"

class TCursorListener : public TMessageListener {
public:
    ~TCursorListener() override;
    // Hover, pressed and normal select click, pressed click and arrow and are consumed.
    bool OnMessage(TMessage* message) override;

private:
    TCursorSet mCursors;
};
