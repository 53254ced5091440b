#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

enum class Brightness { Light, Dark };

// The look of the whole program for one brightness: pure black and white,
// swapped between the two themes, one orange accent for what is selected,
// focused or in progress, thick outlines in the text colour, radius 10.
struct AppTheme {
    QColor ink;       // text, icons, outlines
    QColor paper;     // backgrounds and surfaces
    QColor accent;    // selection, focus, progress
    QColor onAccent;  // text and icons on the accent, black in both themes
    QColor accentPressed;  // a filled button's ground while pressed

    // Colour roles handed to the control set, after our overrides.
    QColor primary, onPrimary;
    QColor surface, onSurface, onSurfaceVariant, outline, outlineVariant;
    QColor surfaceTint;  // transparent: raised surfaces are never tinted

    // Ink laid over paper at these opacities: a hovered and a pressed control's
    // ground, secondary text (captions, subtitles), a list row's subtitle, a
    // text field's placeholder, a scroll bar's handle at rest, hovered and
    // pressed, and the power chart marker's line. Each keeps its text or
    // outline readable: see docs/contrast.md.
    double hoverAlpha = 0.07;
    double pressedAlpha = 0.14;
    double secondaryTextAlpha = 0.7;
    double rowSubtitleAlpha = 0.8;
    double placeholderAlpha = 0.55;
    double scrollHandleAlpha = 0.55;
    double scrollHandleHoveredAlpha = 0.7;
    double scrollHandlePressedAlpha = 0.85;
    double markerLineAlpha = 0.6;
    // Black laid over the page behind a modal dialog or menu, so that the
    // dialog stands out: ink over the page would lighten a dark one. The dark
    // page is black already, so only its ink dims, and it needs more.
    double scrimAlpha = 0.32;

    int outlineWidth = 2;       // the standard outline
    int focusOutlineWidth = 3;  // a focused text field
    int radius = 10;
    int dividerThickness = 1;
};

AppTheme appTheme(Brightness brightness);

// The window's zoom steps in percent, smallest first; 100 is the look as drawn.
const QList<int> &zoomSteps();
// The step after `percent` towards larger (direction > 0) or smaller (< 0) sizes,
// clamped at the ends. A value between steps moves to the neighbouring step.
int nextZoomStep(int percent, int direction);

// appTheme for QML: the style's Theme singleton reads its colours from here.
class ThemeData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap palette(bool dark) const;
};

} // namespace kestrowan
