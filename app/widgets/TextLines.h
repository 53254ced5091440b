#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace kestrowan {

// The lines a list row shows, in reading order: the leading text, the title,
// the subtitle's lines and the trailing text's lines. Blank lines are left out,
// so a row without a subtitle gives no empty line. What "Копировать" puts on the
// clipboard is these lines one under the other, and a screen reader hears them
// one after the other.
QStringList rowLines(const QString &leading, const QString &title, const QString &subtitle,
                     const QString &trailingText);

// `text` as it fits in at most `maximumLineCount` lines of `width` units in
// `font`, wrapped at word boundaries as a text item wraps it: unchanged when it
// fits, otherwise the lines that fit, the last of them cut with "…". Zero lines
// or a width not yet known leave the text whole. Only the lines shown are laid
// out, so a long text costs no more than its first paragraphs.
QString cutToLines(const QString &text, const QFont &font, qreal width, int maximumLineCount);

// Gives every paragraph of `document` a fixed line height in units (0: the
// font's own). A selectable text item has no line height of its own; its plain
// text gets one this way, without ever being read as markup.
void fixLineHeight(QTextDocument *document, qreal lineHeight);

// Text as a text item reports its selection, with its line and paragraph
// separators turned into line breaks.
QString plainLines(QString text);

// The rules above for QML, and the clipboard.
class TextLines : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // What "Копировать" puts on the clipboard.
    Q_INVOKABLE static QString rowText(const QString &leading, const QString &title, const QString &subtitle,
                                       const QString &trailingText)
    {
        return rowLines(leading, title, subtitle, trailingText).join(u'\n');
    }
    // The same lines as a screen reader reads them, one after the other.
    Q_INVOKABLE static QString rowSpoken(const QString &leading, const QString &title, const QString &subtitle,
                                         const QString &trailingText)
    {
        return rowLines(leading, title, subtitle, trailingText).join(QStringLiteral(", "));
    }
    Q_INVOKABLE static QString cut(const QString &plain, const QFont &font, qreal width, int maximumLineCount)
    {
        return cutToLines(plain, font, width, maximumLineCount);
    }
    Q_INVOKABLE static void fixLineHeight(QQuickTextDocument *document, qreal lineHeight);
    // Puts the text on the clipboard, as plain lines.
    Q_INVOKABLE static void copy(const QString &text);
};

} // namespace kestrowan
