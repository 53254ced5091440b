#include "FilesPageState.h"

#include "FileFigures.h"
#include "FormatError.h"
#include "LargeMemory.h"
#include "LocalFileNames.h"
#include "ParseActivity.h"
#include "PlatformServices.h"
#include "RideTexts.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kestrowan {

namespace {

const QString tooLargeText = u"Выберите файл не больше 32 МБ."_s;
const QString filterLabel = u"Тренировка FIT / GPX"_s;
const QString unreadableText = u"Не удалось прочитать файл. Проверьте, что FIT/GPX не повреждён."_s;

QStringList activityExtensions()
{
    return {u"fit"_s, u"gpx"_s};
}

bool isActivityFileName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(u".fit"_s) || lower.endsWith(u".gpx"_s);
}

// What the worker hands back: the summary, or the failure as thrown.
struct ReadOutcome {
    std::optional<ActivitySummary> summary;
    std::exception_ptr failure;
};

ReadOutcome readOutcome(const QString &path, const QString &name, const std::atomic<bool> &stop)
{
    ReadOutcome outcome;
    try {
        outcome.summary = readActivityFile(path, name, stop);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// The ride's figures and what the channel chart spans: passes over every
// record, made on a worker once the summary is on display, so that the
// sketch and the power chart do not wait for them. Nothing when they could
// not be made (no memory), and the screen shows the summary without them.
struct RideOutcome {
    std::shared_ptr<const RideFigures> figures;
    std::shared_ptr<const ChannelScales> scales;
};

RideOutcome rideOutcome(std::shared_ptr<const Ride> ride)
{
    try {
        auto figures = std::make_shared<const RideFigures>(rideFigures(*ride));
        auto scales = std::make_shared<const ChannelScales>(channelScales(*ride, *figures));
        return {std::move(figures), std::move(scales)};
    } catch (...) {
        return {};
    }
}

// Runs `work` on a thread of its own, detached: the global thread pool of
// QtConcurrent is waited for when the application ends, and a read that
// stalls would hold the process for as long as it stalls. `failed` is the
// result when no thread can be started.
template <typename Result, typename Work>
QFuture<Result> onThreadOfItsOwn(Work work, Result failed)
{
    QPromise<Result> promise;
    QFuture<Result> future = promise.future();
    promise.start();
    try {
        std::thread([work = std::move(work), promise = std::move(promise)]() mutable {
            promise.addResult(work());
            promise.finish();
        }).detach();
    } catch (const std::system_error &) {
        return QtFuture::makeReadyFuture(std::move(failed));
    }
    return future;
}

QFuture<ReadOutcome> startReading(const QString &path, const QString &name, std::shared_ptr<std::atomic<bool>> stop)
{
    return onThreadOfItsOwn([path, name, stop = std::move(stop)] { return readOutcome(path, name, *stop); },
                            ReadOutcome{std::nullopt, std::make_exception_ptr(std::system_error(
                                                          std::make_error_code(std::errc::resource_unavailable_try_again)))});
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor() { ::close(m_fd); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString droppedActivityFile(const QList<QUrl> &urls)
{
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    const QString path = urls.constFirst().toLocalFile();
    return isActivityFileName(path) ? path : QString();
}

ActivitySummary readActivityFile(const QString &path, const QString &name, const std::atomic<bool> &stop)
{
    const QByteArray local = localFileName(path);
    int fd;
    do
        fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw std::runtime_error("cannot open the file");
    const Descriptor file(fd);
    struct stat status{};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw std::runtime_error("not a regular file");
    if (status.st_size > static_cast<off_t>(maxActivityFileSize))
        throw FormatError(tooLargeText.toStdString());
    // Room for one byte more than the largest file accepted, so that a file
    // that grew past it after its size was tested is still refused; pages
    // that the file does not reach are never touched.
    const std::size_t room = maxActivityFileSize + 1;
    const LargeBuffer<char> bytes = allocateLarge<char>(room);
    if (!bytes)
        throw std::bad_alloc();
    // The file's pages are made present from its end while it is read from
    // its start.
    const auto expected = static_cast<std::size_t>(status.st_size);
    const PageWarmer warmBytes(bytes.get(), expected, PageWarmer::From::End);
    constexpr std::size_t piece = 1024 * 1024;
    std::size_t filled = 0;
    while (filled < room) {
        if (stop.load(std::memory_order_relaxed))
            throw ReadingStopped();
        const ssize_t got = ::read(file.get(), bytes.get() + filled, std::min(piece, room - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error("cannot read the file");
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (stop.load(std::memory_order_relaxed))
        throw ReadingStopped();
    return parseActivity(name.toStdString(), std::string_view(bytes.get(), filled));
}

FilesPageState::FilesPageState(QObject *parent)
    : QObject(parent)
{
}

FilesPageState::~FilesPageState()
{
    stopReading();
}

void FilesPageState::stopReading()
{
    if (m_stop)
        m_stop->store(true, std::memory_order_relaxed);
    m_stop.reset();
}

QString FilesPageState::fileName() const
{
    return m_summary ? QString::fromStdString(m_summary->name) : QString();
}

bool FilesPageState::showsRoute() const
{
    return m_summary && m_summary->points && m_summary->points->size() > 1;
}

bool FilesPageState::showsPower() const
{
    return m_summary && m_summary->powers && !m_summary->powers->empty();
}

QVariant FilesPageState::track() const
{
    if (!m_summary)
        return QVariant::fromValue(ActivityTrack{});
    return QVariant::fromValue(
        ActivityTrack{m_summary->points, m_summary->powers, m_summary->ride, m_summary->figures, m_scales});
}

bool FilesPageState::showsChannels() const
{
    return m_summary && m_summary->ride && m_summary->ride->records.size() > 1 && m_scales
        && !m_scales->channels.empty() && m_scales->moving;
}

std::optional<RecordRange> FilesPageState::markedRange() const
{
    if (!m_summary || !m_summary->figures || m_markedIndex < 0)
        return std::nullopt;
    const RideFigures &figures = *m_summary->figures;
    const auto index = static_cast<std::size_t>(m_markedIndex);
    if (m_markedList == u"lap"_s && index < figures.laps.size())
        return figures.laps[index].records;
    if (m_markedList == u"effort"_s && index < figures.bestEfforts.size())
        return figures.bestEfforts[index].records;
    if (m_markedList == u"leg"_s && index < figures.sessionRecords.size())
        return figures.sessionRecords[index];
    return std::nullopt;
}

int FilesPageState::stretchFirst() const
{
    const std::optional<RecordRange> range = markedRange();
    return range ? static_cast<int>(range->first) : -1;
}

int FilesPageState::stretchEnd() const
{
    const std::optional<RecordRange> range = markedRange();
    return range ? static_cast<int>(range->end) : -1;
}

void FilesPageState::mark(const QString &list, int index)
{
    if (list == m_markedList && index == m_markedIndex) {
        m_markedList.clear();
        m_markedIndex = -1;
    } else {
        m_markedList = list;
        m_markedIndex = index;
    }
    emit markedChanged();
}

void FilesPageState::choose()
{
    if (!m_reading)
        read(std::nullopt);
}

void FilesPageState::openFile(const QString &path)
{
    read(path);
}

void FilesPageState::show(ActivitySummary summary)
{
    const std::optional<double> average = summary.averagePower();
    m_distanceText = kestrowan::distanceText(summary.distanceKm);
    m_elapsedText = kestrowan::elapsedText(summary.elapsed);
    m_powerText = kestrowan::powerText(average);
    m_pointCountText = kestrowan::pointCountText(summary.points ? summary.points->size() : 0);
    m_powerChartDescription = average ? kestrowan::powerChartDescription(*average) : QString();
    m_rideTiles.clear();
    m_lapRows.clear();
    m_effortRows.clear();
    m_legRows.clear();
    m_markedList.clear();
    m_markedIndex = -1;
    m_scales.reset();
    m_summary = std::move(summary);
    m_rideReading = m_summary->ride != nullptr;
    emit markedChanged();
}

void FilesPageState::showRide(std::shared_ptr<const RideFigures> figures, std::shared_ptr<const ChannelScales> scales)
{
    m_rideReading = false;
    if (!figures || !scales)
        return;
    for (const RideTile &tile : kestrowan::rideTiles(*figures, m_summary->distanceKm))
        m_rideTiles.append(QVariantMap{{u"caption"_s, tile.caption}, {u"value"_s, tile.value}, {u"note"_s, tile.note}});
    for (std::size_t i = 0; i < figures->laps.size(); ++i)
        m_lapRows.append(toVariant(lapRow(i, figures->laps[i])));
    for (const BestEffort &effort : figures->bestEfforts)
        m_effortRows.append(toVariant(effortRow(effort)));
    // One session is the ride itself; legs are for a file of several.
    if (m_summary->ride->sessions.size() > 1)
        for (std::size_t i = 0; i < m_summary->ride->sessions.size(); ++i)
            m_legRows.append(toVariant(legRow(i, m_summary->ride->sessions[i])));
    m_summary->figures = std::move(figures);
    m_scales = std::move(scales);
}

QCoro::Task<> FilesPageState::read(std::optional<QString> path)
{
    QPointer<FilesPageState> self(this);
    // A newer reading supersedes this one; the reading in progress, if any,
    // is superseded by this one.
    const std::uint64_t number = ++m_readingNumber;
    const auto current = [&self, number] { return self && self->m_readingNumber == number; };
    bool shown = false;
    stopReading();
    m_reading = true;
    m_errorText.clear();
    emit changed();

    try {
        if (!path) {
            path = co_await platform::filePicker().pickFile(filterLabel, activityExtensions());
            if (!current())
                co_return;
        }
        if (path) {
            const QString name = path->section(u'/', -1);
            // The worker gets the path and the name by value and shares nothing
            // with the screen but its flag to stop; the file is opened, its size
            // checked and its bytes read there too, so the window never waits
            // for the disk or for a fresh 32 MB buffer.
            // (The future is a named local: g++ 12 destroys a temporary lambda
            // inside a co_await expression twice.)
            self->m_stop = std::make_shared<std::atomic<bool>>(false);
            QFuture<ReadOutcome> work = startReading(*path, name, self->m_stop);
            ReadOutcome outcome = co_await work;
            if (!current())
                co_return;
            self->m_stop.reset();
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
            self->show(std::move(*outcome.summary));
            shown = true;
        }
    } catch (const FormatError &error) {
        if (current())
            self->m_errorText = QString::fromUtf8(error.what());
    } catch (...) {
        if (current())
            self->m_errorText = unreadableText;
    }
    if (!current())
        co_return;
    self->m_reading = false;
    emit self->changed();

    if (!current() || !shown || !self->m_rideReading)
        co_return;
    // The ride's figures of the summary now on display; a newer file read
    // meanwhile makes them stale.
    QFuture<RideOutcome> more =
        onThreadOfItsOwn([ride = self->m_summary->ride] { return rideOutcome(ride); }, RideOutcome{});
    RideOutcome figures = co_await more;
    if (!current())
        co_return;
    self->showRide(std::move(figures.figures), std::move(figures.scales));
    emit self->changed();
}

} // namespace kestrowan
