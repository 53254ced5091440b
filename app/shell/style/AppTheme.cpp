#include "AppTheme.h"

namespace kestrowan {

AppTheme appTheme(Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    AppTheme theme;
    theme.ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    theme.paper = dark ? QColor(Qt::black) : QColor(Qt::white);
    theme.accent = QColor::fromRgba(0xFFFF4A00);
    theme.onAccent = QColor(Qt::black);

    theme.primary = theme.accent;
    theme.onPrimary = theme.onAccent;
    theme.surface = theme.paper;
    theme.onSurface = theme.ink;
    theme.onSurfaceVariant = theme.ink;
    theme.outline = theme.ink;
    theme.outlineVariant = theme.ink;
    theme.surfaceTint = QColor(Qt::transparent);
    return theme;
}

QVariantMap ThemeData::palette(bool dark) const
{
    const AppTheme theme = appTheme(dark ? Brightness::Dark : Brightness::Light);
    return {
        {QStringLiteral("ink"), theme.ink},
        {QStringLiteral("paper"), theme.paper},
        {QStringLiteral("accent"), theme.accent},
        {QStringLiteral("onAccent"), theme.onAccent},
        {QStringLiteral("surfaceTint"), theme.surfaceTint},
        {QStringLiteral("outlineWidth"), theme.outlineWidth},
        {QStringLiteral("focusOutlineWidth"), theme.focusOutlineWidth},
        {QStringLiteral("radius"), theme.radius},
        {QStringLiteral("dividerThickness"), theme.dividerThickness},
    };
}

} // namespace kestrowan
