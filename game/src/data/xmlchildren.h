// Children of a parsed element as a list, for readers that step through siblings by position.
#pragma once
#include "xml.h"

#include <vector>

struct TXmlChild {
    TString name;
    TXmlNode* node = nullptr;
};

// The children of parent in document order; empty for a null parent.
std::vector<TXmlChild> ListChildren(TXmlNode* parent);
