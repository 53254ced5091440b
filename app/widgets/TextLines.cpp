#include "TextLines.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace kestrowan {

QStringList rowLines(const QString &leading, const QString &title, const QString &subtitle,
                     const QString &trailingText)
{
    QStringList lines;
    for (const QString *part : {&leading, &title, &subtitle, &trailingText}) {
        for (const QString &line : part->split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines << line;
        }
    }
    return lines;
}

namespace {

// The last line shown, ending in "…" because more text follows it.
QString cutLine(const QString &line, const QFontMetricsF &metrics, qreal width)
{
    const QString ellipsis = u"…"_s;
    QString cut = metrics.elidedText(line, Qt::ElideRight, width - metrics.horizontalAdvance(ellipsis));
    // A line that fits gets the ellipsis added; a cut one has it already, after
    // any space at the cut, which would stand between the word and the ellipsis.
    if (cut != line)
        cut.chop(ellipsis.size());
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + ellipsis;
}

} // namespace

QString cutToLines(const QString &text, const QFont &font, qreal width, int maximumLineCount)
{
    if (maximumLineCount <= 0 || width <= 0)
        return text;
    const QFontMetricsF metrics(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int linesLeft = maximumLineCount;
    qsizetype paragraphStart = 0;
    while (paragraphStart <= text.size()) {
        qsizetype paragraphEnd = text.indexOf(u'\n', paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = text.size();
        const QString paragraph = text.sliced(paragraphStart, paragraphEnd - paragraphStart);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (--linesLeft == 0) {
                const bool moreFollows = line.textStart() + line.textLength() < paragraph.size()
                                         || paragraphEnd < text.size();
                layout.endLayout();
                if (!moreFollows)
                    return text;
                // The rest of this paragraph, cut to the one line.
                const QString rest = paragraph.sliced(line.textStart()).trimmed();
                return text.first(paragraphStart + line.textStart()) + cutLine(rest, metrics, width);
            }
        }
        layout.endLayout();
        paragraphStart = paragraphEnd + 1;
    }
    return text;
}

void fixLineHeight(QTextDocument *document, qreal lineHeight)
{
    if (!document)
        return;
    // A fixed height, not a proportion: a proportion would scale the font's
    // own line spacing, which is not the size.
    const int type = lineHeight > 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::SingleHeight;
    const qreal height = lineHeight > 0 ? lineHeight : 0;
    // Changing the format changes the document, which the text item reports
    // as a change of its text: done only when some paragraph still differs.
    bool fixed = true;
    for (QTextBlock block = document->begin(); fixed && block.isValid(); block = block.next())
        fixed = block.blockFormat().lineHeightType() == type && block.blockFormat().lineHeight() == height;
    if (fixed)
        return;
    QTextBlockFormat format;
    format.setLineHeight(height, type);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

QString plainLines(QString text)
{
    // A text item reports the breaks of its rich text as Unicode line and
    // paragraph separators, which other programs do not read as line breaks.
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void TextLines::fixLineHeight(QQuickTextDocument *document, qreal lineHeight)
{
    if (document)
        kestrowan::fixLineHeight(document->textDocument(), lineHeight);
}

void TextLines::copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(plainLines(text));
}

} // namespace kestrowan
