/*
 * Copies a node's children into a vector; the entries point to the nodes and don't own them.
 */
#include "data/xmlchildren.h"

std::vector<TXmlChild> ListChildren(TXmlNode* parent)
{
    std::vector<TXmlChild> children;
    if (!parent)
        return children;
    children.reserve(parent->ChildCount());
    parent->BeginChildren();
    TXmlChild child;
    while (parent->NextChild(&child.name, &child.node))
        children.push_back(child);
    return children;
}
