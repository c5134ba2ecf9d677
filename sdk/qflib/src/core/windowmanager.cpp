/*
 * Keeps the first script it is given and ignores later ones, while each new root window replaces
 * the last; changing the label flag returns its previous value.
 */
#include "windowmanager.h"

#include "debug.h"
#include "window.h"
#include "windowscript.h"

TWindowManager::TWindowManager() = default;
TWindowManager::~TWindowManager() = default;

void TWindowManager::SetScript(TWindowScript* script)
{
    ASSERT(!mScript);
    if (mScript) return;
    mScript.reset(script);
}

bool TWindowManager::SetTranslateLabels(bool on)
{
    bool previous = mTranslateLabels;
    mTranslateLabels = on;
    return previous;
}

bool TWindowManager::SetRoot(TWindow* root)
{
    mRoot.reset(root);
    return root != nullptr;
}
