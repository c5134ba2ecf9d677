// The slot of the hub, below every layer that reaches it.
#include "enginehub.h"

TEngineHub*& GetHubSlot()
{
    static TEngineHub* slot = nullptr;
    return slot;
}

TEngineHub* GetHub()
{
    return GetHubSlot();
}
