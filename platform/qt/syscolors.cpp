#include "platform/qt/syscolors.h"

#include <QGuiApplication>

namespace {
struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Windows colour indices 0..30 on palette roles.
SystemRole RoleOf(unsigned index)
{
    using P = QPalette;
    static const SystemRole roles[] = {
        {P::Active, P::Button},          // 0 scroll bar
        {P::Active, P::Dark},            // 1 desktop
        {P::Active, P::Highlight},       // 2 active caption
        {P::Inactive, P::Mid},           // 3 inactive caption
        {P::Active, P::Window},          // 4 menu
        {P::Active, P::Base},            // 5 window
        {P::Active, P::Shadow},          // 6 window frame
        {P::Active, P::WindowText},      // 7 menu text
        {P::Active, P::Text},            // 8 window text
        {P::Active, P::HighlightedText}, // 9 caption text
        {P::Active, P::Window},          // 10 active border
        {P::Active, P::Window},          // 11 inactive border
        {P::Active, P::Mid},             // 12 application work space
        {P::Active, P::Highlight},       // 13 highlight
        {P::Active, P::HighlightedText}, // 14 highlight text
        {P::Active, P::Button},          // 15 button face
        {P::Active, P::Dark},            // 16 button shadow
        {P::Disabled, P::Text},          // 17 grey text
        {P::Active, P::ButtonText},      // 18 button text
        {P::Active, P::Midlight},        // 19 inactive caption text
        {P::Active, P::Light},           // 20 button highlight
        {P::Active, P::Shadow},          // 21 3D dark shadow
        {P::Active, P::Midlight},        // 22 3D light
        {P::Active, P::ToolTipText},     // 23 info text
        {P::Active, P::ToolTipBase},     // 24 info background
        {P::Active, P::Button},          // 25 (unused)
        {P::Active, P::Link},            // 26 hot light
        {P::Active, P::Highlight},       // 27 gradient active caption
        {P::Active, P::Mid},             // 28 gradient inactive caption
        {P::Active, P::Highlight},       // 29 menu highlight
        {P::Active, P::Window},          // 30 menu bar
    };
    return index < sizeof roles / sizeof roles[0] ? roles[index] : roles[15];
}
}   // namespace

QColor ToQColor(TColor color, const QPalette& palette)
{
    if (color & clSystemColor) {
        const SystemRole r = RoleOf(color & 0xFF);
        return palette.color(r.group, r.role);
    }
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QColor ToQColor(TColor color) { return ToQColor(color, QGuiApplication::palette()); }

TColor FromQColor(const QColor& color)
{
    return MakeColor(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}

TColor ColorToRGB(TColor color) { return FromQColor(ToQColor(color)); }
