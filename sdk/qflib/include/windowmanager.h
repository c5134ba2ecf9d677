// The owner of the window tree. Known gap: only the members the platform calls exist so far
// (script, label translation, root, movie flag); input routing and drawing come with it.
#pragma once
#include <atomic>
#include <memory>

class TWindow;
class TWindowScript;

class TWindowManager {
public:
    TWindowManager();
    virtual ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // Takes the window script (owned); a second one is refused with an assertion.
    void SetScript(TWindowScript* script);
    TWindowScript* GetScript() const { return mScript.get(); }
    // Label translation for script-made texts; returns the previous value.
    bool SetTranslateLabels(bool on);
    bool GetTranslateLabels() const { return mTranslateLabels; }
    // The root window (owned), the bottom of the modal stack.
    bool SetRoot(TWindow* root);
    TWindow* GetRoot() const { return mRoot.get(); }
    // Set while a movie plays over the game; read by the cursor thread.
    void SetMoviePlaying(bool playing) { mMoviePlaying = playing; }
    bool IsMoviePlaying() const { return mMoviePlaying; }

private:
    std::unique_ptr<TWindow> mRoot;
    std::unique_ptr<TWindowScript> mScript;
    bool mTranslateLabels = false;
    std::atomic<bool> mMoviePlaying{false};
};
