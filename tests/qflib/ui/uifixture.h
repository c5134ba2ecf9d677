// The window manager on a platform with a stub display and its root screen, and windows that
// record what the window manager asks of them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/platform_fixture.h"
#include "modalwindow.h"
#include "screen.h"
#include "window.h"
#include "windowmanager.h"

namespace ui {

// A window that logs its calls into a shared journal and handles what it is told to.
class TProbeWindow : public TWindow {
public:
    TProbeWindow(const char* name, TRect rect, std::vector<std::string>* journal) : mJournal(journal)
    {
        SetName(name);
        mRect = rect;
    }
    bool handleMouse = false;
    bool handleKeys = false;
    bool handleMessages = false;
    bool initResult = true;
    TRect lastViewport;
    TIntPoint lastPoint;
    int draws = 0;

    bool Init() override { return initResult; }
    void Draw() override
    {
        ++draws;
        GetPlatform()->GetViewport(&lastViewport);
        Log("draw");
    }
    bool OnMouseDown(TIntPoint p) override { return Mouse("down", p); }
    bool OnMouseUp(TIntPoint p) override { return Mouse("up", p); }
    bool OnMouseMove(TIntPoint p) override { return Mouse("move", p); }
    bool OnChar(int ch) override
    {
        Log("char " + std::string(1, static_cast<char>(ch)));
        return handleKeys;
    }
    bool OnKeyDown(int key, int mods) override
    {
        Log("keydown " + std::to_string(key) + " " + std::to_string(mods));
        return handleKeys;
    }
    bool OnMessage(TMessage* m) override
    {
        Log("message " + std::to_string(m->GetType()) + " " + m->GetText().CStr());
        return handleMessages;
    }
    void OnSetFocus(TWindow* previous) override
    {
        Log(std::string("focus from ") + (previous ? previous->GetName().CStr() : "none"));
    }

private:
    bool Mouse(const char* what, TIntPoint p)
    {
        lastPoint = p;
        Log(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return handleMouse;
    }
    void Log(const std::string& text)
    {
        if (mJournal) mJournal->push_back(std::string(GetName().CStr()) + ": " + text);
    }
    std::vector<std::string>* mJournal;
};

// A dialog that logs the messages it sees and can refuse them.
class TProbeDialog : public TModalWindow {
public:
    TProbeDialog(const char* name, TRect rect, std::vector<std::string>* journal) : mJournal(journal)
    {
        SetName(name);
        mRect = rect;
    }
    bool OnMessage(TMessage* m) override
    {
        if (mJournal) mJournal->push_back(std::string(GetName().CStr()) + ": message " + std::to_string(m->GetType()) +
                                          " " + m->GetText().CStr());
        return TModalWindow::OnMessage(m);
    }

private:
    std::vector<std::string>* mJournal;
};

// Records every untargeted message and consumes those of one type.
class TRecordingListener : public TMessageListener {
public:
    TRecordingListener(std::vector<std::string>* journal, int consumeType) : mJournal(journal), mConsume(consumeType) {}
    bool OnMessage(TMessage* m) override
    {
        mJournal->push_back("listener: " + std::to_string(m->GetType()) + " " + m->GetText().CStr());
        return m->GetType() == mConsume;
    }

private:
    std::vector<std::string>* mJournal;
    int mConsume;
};

// A stub display that counts frames and remembers whether the last one copied the previous
// picture and what it said it changed.
class TFrameCountingDisplay : public TStubDisplayHandler {
public:
    bool BeginDraw(bool copyFront) override
    {
        ++frames;
        lastCopyFront = copyFront;
        areaTold = false;
        return TStubDisplayHandler::BeginDraw(copyFront);
    }
    void SetChangedArea(const std::vector<TRect>& rects) override
    {
        areaTold = true;
        changedArea = rects;
    }
    int frames = 0;
    bool lastCopyFront = false;
    bool areaTold = false;  // false: the last frame may have changed everything
    std::vector<TRect> changedArea;
};

// The platform of the platform tests, stand-alone, with its root screen on an 800 x 600 display.
class UiTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        StandAlone();
        if (TDisplayHandler* display = MakeDisplay()) {
            mPlatform->SetDisplayHandler(display);
            mDisplay = nullptr;
        } else {
            mFrames = new TFrameCountingDisplay();
            mPlatform->SetDisplayHandler(mFrames);
            mDisplay = mFrames;
        }
        mPlatform->SetDisplay(800, 600, false);
        wm = mPlatform->GetWindowManager();
        root = wm->GetRoot();
        Drain();
        Settle();
    }

    // The display the platform draws on: a counting stub unless a test needs pixels.
    virtual TDisplayHandler* MakeDisplay() { return nullptr; }

    void Event(int type, int param = 0, int x = 0, int y = 0) { wm->HandleEvent(TEvent{type, param, x, y}); }
    void Idle() { Event(kEventIdle); }
    // Draws what is pending and forgets the journal.
    void Settle()
    {
        Idle();
        journal.clear();
    }

    // Whether a quit request is waiting in the window system's queue (all messages are taken).
    bool QuitRequested()
    {
        bool quit = false;
        sys::TMessage m;
        while (mWindows.PeekMessage(&m, true)) quit = quit || m.message == sys::kWmQuit;
        return quit;
    }
    void Drain() { QuitRequested(); }

    TProbeWindow* Probe(TWindow* parent, const char* name, TRect rect)
    {
        auto* w = new TProbeWindow(name, rect, &journal);
        parent->AddChild(w, true);
        return w;
    }
    TProbeDialog* Dialog(const char* name, TRect rect = {})
    {
        auto* d = new TProbeDialog(name, rect, &journal);
        wm->PushModal(d);
        return d;
    }

    TFrameCountingDisplay* mFrames = nullptr;
    TWindowManager* wm = nullptr;
    TWindow* root = nullptr;
    std::vector<std::string> journal;
};

}  // namespace ui
