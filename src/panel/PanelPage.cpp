/*
 * Looks a control up in the page's spots; the first match wins, and no match gives no spot.
 */
#include "panel/PanelPage.h"

panellayout::Spot PanelPage::spotFor (PanelControl control) const
{
    for (auto& spot : spots())
        if (spot.control == control)
            return spot.bounds;
    return std::nullopt;
}
