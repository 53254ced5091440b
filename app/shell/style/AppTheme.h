#pragma once

#include <QColor>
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

    // Colour roles handed to the control set, after our overrides.
    QColor primary, onPrimary;
    QColor surface, onSurface, onSurfaceVariant, outline, outlineVariant;
    QColor surfaceTint;  // transparent: raised surfaces are never tinted

    int outlineWidth = 2;       // the standard outline
    int focusOutlineWidth = 3;  // a focused text field
    int radius = 10;
    int dividerThickness = 1;
};

AppTheme appTheme(Brightness brightness);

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
