/*
 * Ties the marker to the samples the chart draws: a pointer's x or a key becomes the index of a
 * drawn sample, and powerStep turns that into the record behind it. Only the drawn index is
 * stored, so position and label work out the record on every call. Keys and the pointer both end
 * in moveTo, which signals only when the index differs.
 */
#include "PowerMarker.h"

#include "FileFigures.h"
#include "FilesPageState.h"
#include "PowerPainter.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kestrowan {

std::size_t powerDrawnCount(std::size_t count)
{
    // Division rounding up, since the first record is drawn whatever the step: 4,001 records at
    // step 2 give 2,001 samples, and no records give 0.
    const std::size_t step = powerStep(count);
    return (count + step - 1) / step;
}

std::size_t powerRecordOf(std::size_t drawn, std::size_t count)
{
    return drawn * powerStep(count);
}

std::size_t powerDrawnNear(double x, double width, std::size_t count)
{
    const std::size_t drawn = powerDrawnCount(count);
    // Also keeps count - 1 below from wrapping round for an empty list.
    if (drawn <= 1 || !(width > 0))
        return 0;
    // The record under x, as the chart spreads records over the width, then
    // the drawn sample nearest to it.
    const double record = x / width * static_cast<double>(count - 1);
    const double sample = std::round(record / static_cast<double>(powerStep(count)));
    if (!(sample > 0))
        return 0;
    // Rounding can pass the last drawn sample: with 4,500 records at step 3, the right edge is
    // record 4,499, which rounds to sample 1,500, while the last is 1,499.
    return std::min(static_cast<std::size_t>(sample), drawn - 1);
}

std::optional<std::size_t> powerMarkerMove(std::size_t current, std::size_t drawnCount, int key,
                                           Qt::KeyboardModifiers modifiers)
{
    // The keypad's arrows and page keys are the same keys.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (held.toInt() != 0 || drawnCount == 0)
        return std::nullopt;
    const std::size_t last = drawnCount - 1;
    // At least one, so the page keys still move among fewer than ten samples.
    const std::size_t tenth = std::max<std::size_t>(1, drawnCount / 10);
    current = std::min(current, last);
    switch (key) {
    case Qt::Key_Left:
        return current > 0 ? current - 1 : 0;
    case Qt::Key_Right:
        return std::min(current + 1, last);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    case Qt::Key_PageDown:
        return current > tenth ? current - tenth : 0;
    case Qt::Key_PageUp:
        return std::min(current + tenth, last);
    default:
        return std::nullopt;
    }
}

QString powerMarkerLabel(std::size_t record, double power)
{
    return u"Запись %1 · %2 Вт"_s.arg(record + 1).arg(roundedWatts(power));
}

void PowerMarker::setTrack(const QVariant &track)
{
    m_track = track;
    m_powers = track.value<ActivityTrack>().powers;
    m_top = m_powers ? powerTop(*m_powers) : 1;
    m_sample = 0;
    emit trackChanged();
    // Needed even if the sample was 0 already, as position and label follow the list.
    emit changed();
}

void PowerMarker::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit changed();
}

QPointF PowerMarker::position() const
{
    if (!m_powers || m_powers->empty())
        return {};
    const std::size_t count = m_powers->size();
    const std::size_t record = powerRecordOf(m_sample, count);
    return powerPoint(record, count, (*m_powers)[record], m_top, m_size);
}

QString PowerMarker::label() const
{
    if (!m_powers || m_powers->empty())
        return {};
    const std::size_t record = powerRecordOf(m_sample, m_powers->size());
    return powerMarkerLabel(record, (*m_powers)[record]);
}

bool PowerMarker::press(int key, int modifiers)
{
    if (!m_powers)
        return false;
    const std::optional<std::size_t> next =
        powerMarkerMove(m_sample, powerDrawnCount(m_powers->size()), key, Qt::KeyboardModifiers::fromInt(modifiers));
    if (!next)
        return false;
    moveTo(*next);
    // True at either end as well, where the key is taken but the marker stays.
    return true;
}

void PowerMarker::pointAt(qreal x)
{
    if (m_powers && !m_powers->empty())
        moveTo(powerDrawnNear(x, m_size.width(), m_powers->size()));
}

// Takes the index unchecked; both callers have already limited it to the drawn samples.
void PowerMarker::moveTo(std::size_t sample)
{
    if (sample == m_sample)
        return;
    m_sample = sample;
    emit changed();
}

} // namespace kestrowan
