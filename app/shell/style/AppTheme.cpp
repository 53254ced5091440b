/*
 * Derives the colours of the light and dark themes from a few base values, steps the window zoom
 * through a fixed list, and hands the theme to QML as a map. palette() calls appTheme() anew each
 * time, so no theme is stored between calls.
 */
#include "AppTheme.h"

namespace kestrowan {

AppTheme appTheme(Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    AppTheme theme;
    theme.ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    theme.paper = dark ? QColor(Qt::black) : QColor(Qt::white);
    // The value reads as alpha, red, green, blue; the leading FF makes it opaque.
    theme.accent = QColor::fromRgba(0xFFFF4A00);
    theme.onAccent = QColor(Qt::black);
    // A factor of 115 divides the colour's HSV value by 1.15, taking it from 255 to about 222.
    theme.accentPressed = theme.accent.darker(115);

    // The roles below copy the base colours, so these must be set first.
    theme.primary = theme.accent;
    theme.onPrimary = theme.onAccent;
    theme.surface = theme.paper;
    theme.onSurface = theme.ink;
    theme.onSurfaceVariant = theme.ink;
    theme.outline = theme.ink;
    theme.outlineVariant = theme.ink;
    theme.surfaceTint = QColor(Qt::transparent);
    // Replaces the struct's default in the dark theme only; the other opacities and the sizes keep
    // their defaults in both.
    theme.scrimAlpha = dark ? 0.6 : 0.32;
    return theme;
}

const QList<int> &zoomSteps()
{
    // Must stay ascending and non-empty: nextZoomStep() takes the first match in scan order and
    // the list's ends as its limits.
    static const QList<int> steps{80, 90, 100, 110, 125, 150, 175, 200};
    return steps;
}

int nextZoomStep(int percent, int direction)
{
    const QList<int> &steps = zoomSteps();
    // From 115, up gives 125 and down gives 110; from 200, up finds nothing larger and stays at
    // 200.
    if (direction > 0) {
        for (int step : steps)
            if (step > percent)
                return step;
        return steps.last();
    }
    if (direction < 0) {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (*it < percent)
                return *it;
        return steps.first();
    }
    // Direction 0 returns the value untouched, even when it is not one of the steps.
    return percent;
}

QVariantMap ThemeData::palette(bool dark) const
{
    const AppTheme theme = appTheme(dark ? Brightness::Dark : Brightness::Light);
    // QML finds the values by these strings, so renaming a key means changing its readers too.
    return {
        {QStringLiteral("ink"), theme.ink},
        {QStringLiteral("paper"), theme.paper},
        {QStringLiteral("accent"), theme.accent},
        {QStringLiteral("onAccent"), theme.onAccent},
        {QStringLiteral("accentPressed"), theme.accentPressed},
        {QStringLiteral("surfaceTint"), theme.surfaceTint},
        {QStringLiteral("hoverAlpha"), theme.hoverAlpha},
        {QStringLiteral("pressedAlpha"), theme.pressedAlpha},
        {QStringLiteral("secondaryTextAlpha"), theme.secondaryTextAlpha},
        {QStringLiteral("rowSubtitleAlpha"), theme.rowSubtitleAlpha},
        {QStringLiteral("placeholderAlpha"), theme.placeholderAlpha},
        {QStringLiteral("scrollHandleAlpha"), theme.scrollHandleAlpha},
        {QStringLiteral("scrollHandleHoveredAlpha"), theme.scrollHandleHoveredAlpha},
        {QStringLiteral("scrollHandlePressedAlpha"), theme.scrollHandlePressedAlpha},
        {QStringLiteral("markerLineAlpha"), theme.markerLineAlpha},
        {QStringLiteral("scrimAlpha"), theme.scrimAlpha},
        {QStringLiteral("outlineWidth"), theme.outlineWidth},
        {QStringLiteral("focusOutlineWidth"), theme.focusOutlineWidth},
        {QStringLiteral("radius"), theme.radius},
        {QStringLiteral("dividerThickness"), theme.dividerThickness},
    };
}

} // namespace kestrowan
