/*
 * Builds a complete demo calendar in memory, with people, events, races, archives and ready JSON
 * pages, from a date and a word list, and afterwards answers lookups by id or slug. The
 * constructor runs the steps in a fixed order, since each reads what earlier ones left: events
 * draw starters from the people, archives and histories collect the result rows, and registrations
 * search the rosters kept beside the events. Random choices come from generators seeded from
 * _seed, so the same seed, day and words give the same data. Optional parts of a page follow from
 * a variant number instead of chance.
 */
#include "Catalogue.h"

#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// splitmix64: small, fast, and the same sequence on every platform, which
// std::uniform_*_distribution does not promise.
class Dice
{
public:
    explicit Dice(unsigned long long seed) : _state(seed) {}

    // The sum and the products wrap modulo 2^64, which unsigned arithmetic defines, so the
    // sequence depends on the seed alone. Each call moves the state on, so adding or removing a
    // draw changes everything drawn later from the same Dice.
    unsigned long long next()
    {
        unsigned long long z = (_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive, since the remainder by zero is undefined; callers
    // therefore deal with empty lists first.
    int below(int n) { return int(next() % static_cast<unsigned long long>(n)); }
    // The shift leaves 53 bits, as many as a double holds exactly, and the factor 2^-53 scales
    // them to at least 0 and below 1. low can come up, and high is the open end.
    double between(double low, double high) { return low + (high - low) * double(next() >> 11) * 0x1.0p-53; }
    // Takes one number from the sequence whatever the outcome.
    bool chance(double p) { return between(0.0, 1.0) < p; }
    // The list must not be empty. The result is a reference into it, so the list has to outlive
    // the use.
    template<typename T>
    const T &pick(const std::vector<T> &items) { return items[size_t(below(int(items.size())))]; }

private:
    unsigned long long _state;
};

// Year, month and day in that order make the text sort by date, which makeRacerHistories relies on
// when it compares dates as strings.
std::string iso(QDate date)
{
    return date.toString(Qt::ISODate).toStdString();
}

// Amateur races run at weekends.
QDate weekendOnOrAfter(QDate date)
{
    // Qt counts Monday as 1 and Sunday as 7, so only weekdays are moved: a Wednesday goes to the
    // coming Saturday, and a Sunday stays.
    while (date.dayOfWeek() < Qt::Saturday)
        date = date.addDays(1);
    return date;
}

QDate weekendOnOrBefore(QDate date)
{
    // Going back, a Wednesday lands on the Sunday before it, the nearer weekend day, and a
    // Saturday stays.
    while (date.dayOfWeek() < Qt::Saturday)
        date = date.addDays(-1);
    return date;
}

std::string twoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Hours are not padded and are printed even when zero: 7384 seconds give "2:03:04" and 754 give
// "0:12:34".
std::string clockTime(int seconds)
{
    return std::to_string(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
}

// The hour part appears only from an hour up: 75 seconds give "+1:15" and 3700 give "+1:01:40".
std::string timeGap(int seconds)
{
    if (seconds >= 3600)
        return "+" + clockTime(seconds);
    return "+" + std::to_string(seconds / 60) + ":" + twoDigits(seconds % 60);
}

// Reads the digits by position, so the time must be written as HH:MM with a leading zero. "09:40"
// and 40 minutes make 620 minutes, which is "10:20".
std::string laterBy(const std::string &hhmm, int minutes)
{
    const int total = std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2)) + minutes;
    return twoDigits(total / 60) + ":" + twoDigits(total % 60);
}

// Russian noun after a number: 1 старт, 2 старта, 5 стартов, 11 стартов, 21 старт.
std::string counted(int n, const char *one, const char *few, const char *many)
{
    const int lastTwo = n % 100;
    const int last = n % 10;
    // The default covers 0, 5 to 9 and the teens. The tests on the last two digits keep 11 to 14
    // here, although their last digits alone would choose another form.
    const char *word = many;
    if (last == 1 && lastTwo != 11)
        word = one;
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = few;
    return std::to_string(n) + " " + word;
}

// The bounds are exclusive: a man of 29 is in the first group and one of 30 in the second. The
// labels have to match allAgeGroups, which the schedule prints as the categories of a start.
std::string ageGroup(bool female, int age)
{
    if (female)
        return age < 35 ? "Ж18–34" : "Ж35+";
    if (age < 30)
        return "М18–29";
    if (age < 40)
        return "М30–39";
    if (age < 50)
        return "М40–49";
    return "М50+";
}

const std::vector<std::string> &allAgeGroups()
{
    static const std::vector<std::string> groups = {"М18–29", "М30–39", "М40–49", "М50+", "Ж18–34", "Ж35+"};
    return groups;
}

// The value always leaves as a string: the number 12 becomes "12". Strings are passed through
// untouched, because dump() would wrap them in quotes.
Json cell(const char *label, const Json &value)
{
    return {{"label", label}, {"value", value.is_string() ? value : Json(value.dump())}};
}

// Compares UTF-16 code units and not by locale, so the order is the same on every machine. As with
// any code order, Ё comes before А.
int compareNames(const std::string &a, const std::string &b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b));
}

} // namespace

Catalogue::Catalogue(QDate today, Vocabulary words) : _today(today), _words(std::move(words))
{
    // makeArchives has to precede makeProtocolPages, because it renumbers the races whose index
    // those pages copy, and makeProtocolEntries, which lists the archives' entries.
    makeRacers();
    makeEvents();
    makeArchives();
    makeProtocolPages();
    makeRacerHistories();
    makeProtocolEntries();
    makeDemoRegistrations();
}

// The pointer leads into _events, and null means there is no such id.
const Catalogue::Event *Catalogue::event(int id) const
{
    const auto found = std::find_if(_events.begin(), _events.end(), [id](const Event &e) { return e.id == id; });
    return found == _events.end() ? nullptr : &*found;
}

const Catalogue::Archive *Catalogue::archive(const std::string &slug) const
{
    const auto found =
        std::find_if(_archives.begin(), _archives.end(), [&slug](const Archive &a) { return a.slug == slug; });
    return found == _archives.end() ? nullptr : &*found;
}

// Searches instead of indexing by id, because makeRacerHistories leaves _racers sorted by name.
const Catalogue::Racer *Catalogue::racer(int id) const
{
    const auto found = std::find_if(_racers.begin(), _racers.end(), [id](const Racer &r) { return r.id == id; });
    return found == _racers.end() ? nullptr : &*found;
}

void Catalogue::makeRacers()
{
    const Vocabulary &w = _words;
    Dice dice(_seed);
    std::set<std::string> used;
    // The demo account's own racer, the same on every run.
    const Vocabulary::Rider &demo = w.demoRider;
    // This person takes position 0, so demoRacerId has to be 1: everyone else gets position + 1 as
    // id, and other steps find a person at _people[id - 1].
    _people.push_back({demoRacerId, demo.name, demo.patronymic, demo.female, demo.birthYear, demo.team, demo.city,
                       demo.pace});
    used.insert(_people.front().name);
    // A name already taken is dropped and drawn again. The id comes from the current size, so
    // retries leave no gaps. The word lists must offer enough different names, or the loop would
    // not end.
    while (_people.size() < 200) {
        Person person;
        person.id = int(_people.size()) + 1;
        person.female = dice.chance(0.3);
        const std::string first = dice.pick(person.female ? w.femaleFirstNames : w.maleFirstNames);
        // The feminine surname is the masculine one with "а" added, so the list has to hold
        // surnames that form it that way.
        person.name = dice.pick(w.surnames) + (person.female ? "а " : " ") + first;
        if (!used.insert(person.name).second)
            continue;
        person.patronymic = dice.pick(person.female ? w.femalePatronymics : w.malePatronymics);
        // Gives birth years from 1962 to 2005.
        person.birthYear = 1962 + dice.below(44);
        // An empty team means the rider has none, and the pages then leave the key out.
        person.team = dice.chance(0.78) ? dice.pick(w.teams) : std::string();
        person.city = dice.pick(w.cities);
        // Pace multiplies a distance's base time in runRace, so a smaller number is a faster
        // rider.
        person.pace = person.female ? dice.between(1.02, 1.45) : dice.between(0.9, 1.35);
        _people.push_back(person);
    }
}

void Catalogue::makeEvents()
{
    // i spreads the dates: race 0 aims at 8 days back and 2 ahead, race 1 at 55 back and 31 ahead.
    // The move to a weekend goes away from today on both sides, so the last edition stays in the
    // past and the next one ahead.
    int i = 0;
    for (const Vocabulary::AnnualRace &race : _words.annualRaces) {
        // Every annual race has had its last edition and has its next one announced.
        const QDate last = weekendOnOrBefore(_today.addDays(-(8 + (i * 47) % 320)));
        const QDate next = weekendOnOrAfter(_today.addDays(2 + (i * 29) % 280));
        addEvent(race.title, race.category, race.location, race.organizer, race.about, last, nullptr);
        addEvent(race.title, race.category, race.location, race.organizer, race.about, next, nullptr);
        ++i;
    }

    // Each series has a finished season a year ago and a season under way, so
    // its archive covers two seasons and its current stages fill both periods.
    const std::vector<Vocabulary::Series> &series = _words.series;
    _seriesPools.reserve(series.size());
    for (size_t s = 0; s < series.size(); ++s) {
        const Vocabulary::Series &cup = series[s];
        // Each series has its own generator, so a change in one series' draw leaves the others'
        // riders as they were.
        Dice dice(_seed ^ (0x5e41e5ULL + s));
        // The demo racer is kept out of the draw and put in by hand below.
        std::vector<int> ids;
        for (const Person &person : _people) {
            if (person.id != demoRacerId)
                ids.push_back(person.id);
        }
        // A partial shuffle: step k swaps in a random one of the ids not yet fixed, so the first
        // 60 are a random choice without repeats. It needs at least 60 ids, and there are 199.
        for (size_t k = 0; k < 60; ++k)
            std::swap(ids[k], ids[k + size_t(dice.below(int(ids.size() - k)))]);
        ids.resize(60);
        // The demo racer replaces the first id and the veteran the last, so neither can push the
        // other out.
        if (cup.category == "gravel")
            ids.front() = demoRacerId;
        if (std::find(ids.begin(), ids.end(), veteranRacerId) == ids.end())
            ids.back() = veteranRacerId;
        _seriesPools.push_back(ids);

        for (int season = 0; season < 2; ++season) {
            // Before the move to a weekend, the first series opens 434 days back and again 63 days
            // back, and each further series opens a week later.
            const QDate opening =
                weekendOnOrBefore(_today.addDays((season == 0 ? -434 : -63) + 7 * int(s)));
            // The year is taken from the opening, so stages that run past New Year still belong to
            // the season they started in.
            const int seasonYear = opening.year();
            for (size_t n = 0; n < cup.stageTowns.size(); ++n) {
                // Stages are four weeks apart, so they keep the weekday of the opening. For the
                // first series' second season that is about 63, 35 and 7 days back, then 21 ahead,
                // which puts stages on both sides of today.
                const QDate date = n == 0 ? opening : weekendOnOrAfter(opening.addDays(28 * int(n)));
                const std::string label = "Этап " + std::to_string(n + 1) + " · " + cup.stageTowns[n];
                // addEvent uses both the stage and the pool's address only during the call and
                // copies what it keeps, so a local object is enough.
                const SeriesStage stage{cup.slug, seasonYear, label, &_seriesPools.back()};
                addEvent(cup.title + " · " + label, cup.category, cup.region + ", " + cup.stageTowns[n],
                         cup.organizer,
                         "Этап " + std::to_string(n + 1) + " кубка. Очки этапа идут в генеральную классификацию "
                         "сезона " + std::to_string(seasonYear) + " года.",
                         date, &stage);
            }
        }
    }
}

// Chooses the ids, settles the demo racer and the veteran, then gives each starter a distance and
// a bib. With a pool, the size matters only when it is zero, which means nobody has entered yet;
// otherwise the pool decides how many start.
std::vector<Catalogue::Entrant> Catalogue::makeRoster(unsigned long long seed, int variant, int size,
                                                      const std::vector<int> *pool, int distanceCount) const
{
    const Vocabulary &w = _words;
    Dice dice(seed);
    std::vector<Entrant> roster;
    if (size == 0)
        return roster;

    std::vector<int> ids;
    if (pool) {
        for (int id : *pool) {
            // Each pool member turns up with a chance of 0.8, so the stages of a season share most
            // of their riders but not all.
            if (dice.chance(0.8))
                ids.push_back(id);
        }
    } else {
        for (const Person &person : _people)
            ids.push_back(person.id);
        // Partial shuffle as for the series pools. The size must not exceed the number of people;
        // addEvent asks for 115 at most, out of 200.
        for (int k = 0; k < size; ++k)
            std::swap(ids[size_t(k)], ids[size_t(k + dice.below(int(ids.size()) - k))]);
        ids.resize(size_t(size));
    }
    if (ids.empty())
        return roster;
    // The demo rider starts in about half of the races, past and upcoming alike.
    const bool demoRides = std::find(ids.begin(), ids.end(), demoRacerId) != ids.end();
    // Variants 0 and 1 of every four have him at the start, 2 and 3 do not.
    const bool demoShouldRide = variant % 4 < 2;
    // Taking over a random place keeps the field's size. The removal below spares series rosters,
    // where a pool that includes him decides instead.
    if (demoShouldRide && !demoRides)
        ids[size_t(dice.below(int(ids.size())))] = demoRacerId;
    else if (!demoShouldRide && demoRides && !pool)
        ids.erase(std::find(ids.begin(), ids.end(), demoRacerId));
    // The veteran comes last, so that nobody else's start changes for him.
    if (std::find(ids.begin(), ids.end(), veteranRacerId) == ids.end())
        ids.push_back(veteranRacerId);

    // A guest has no id, so his name must not match anyone in the racer catalogue, or his results
    // would read as that racer's.
    std::set<std::string> names;
    for (const Person &person : _people)
        names.insert(person.name);
    // One counter per distance, so bibs run without gaps within each distance.
    std::vector<int> nextBib(size_t(distanceCount), 1);
    for (int id : ids) {
        Entrant entrant;
        // A copy, because a guest may replace it below without touching _people. The index works
        // since ids are positions plus one.
        entrant.person = _people[size_t(id - 1)];
        // About one in ten starters is a guest who has no page in the racer catalogue.
        if (id != demoRacerId && id != veteranRacerId && dice.chance(0.1)) {
            // The id is left as it is by default. The tests of person.id further down treat zero
            // as "no page", and so omit racerId for guests.
            Person guest;
            guest.female = dice.chance(0.3);
            do {
                guest.name = dice.pick(w.surnames) + (guest.female ? "а " : " ")
                             + dice.pick(guest.female ? w.femaleFirstNames : w.maleFirstNames);
            } while (names.count(guest.name));
            guest.patronymic = dice.pick(guest.female ? w.femalePatronymics : w.malePatronymics);
            guest.birthYear = 1965 + dice.below(40);
            guest.team = dice.chance(0.5) ? dice.pick(w.teams) : std::string();
            guest.city = dice.pick(w.cities);
            guest.pace = guest.female ? dice.between(1.05, 1.5) : dice.between(0.95, 1.4);
            entrant.person = guest;
        }
        // Drawn for the demo racer too, although his distance is fixed, so the draws for the
        // others do not shift.
        const double roll = dice.between(0.0, 1.0);
        // With three distances the shares are about 45, 35 and 20 percent. With two, all the rest
        // goes to the second.
        entrant.distance = id == demoRacerId || roll < 0.45 ? 0 : roll < 0.8 || distanceCount < 3 ? 1 : 2;
        entrant.distance = std::min(entrant.distance, distanceCount - 1);
        // The hundreds digit tells the distance: the third starter on the second distance gets
        // 203. The ranges stay apart as long as a distance has no more than 99 starters.
        entrant.bib = (entrant.distance + 1) * 100 + nextBib[size_t(entrant.distance)]++;
        roster.push_back(entrant);
    }
    // Sorting by bib also groups the roster by distance, and runRace's stable sort keeps this
    // order for equal times.
    std::sort(roster.begin(), roster.end(), [](const Entrant &a, const Entrant &b) { return a.bib < b.bib; });
    return roster;
}

void Catalogue::addEvent(const std::string &title, const std::string &category, const std::string &location,
                         const std::string &organizer, const std::string &about, QDate date,
                         const SeriesStage *stage)
{
    // The variant number spreads the optional parts over the calendar, so that
    // every kind of page (no organiser, no venue, closed registration, hidden
    // participants, unpublished results...) turns up somewhere. Past and
    // upcoming editions alternate in the calendar, so the variant is shuffled
    // rather than the position itself, or every upcoming race would be odd.
    const int position = int(_events.size());
    // Positions 0, 1, 2, 3 become variants 0, 5, 1, 6, so both past and upcoming events meet odd
    // and even variants.
    const int v = position / 2 + 5 * (position % 2);
    Event event;
    event.id = 1001 + position;
    event.title = title;
    event.category = category;
    event.date = date;
    const std::string path = "/events/" + std::to_string(event.id);
    const Vocabulary::Discipline &discipline = _words.discipline(category);
    // Seeded from the event's own id, so a change to the draws of one event does not reshuffle the
    // rest.
    Dice dice(_seed ^ (static_cast<unsigned long long>(event.id) * 0x9e3779b1ULL));
    // A race held today still counts as upcoming, so it gets a registration section and no
    // results.
    const bool upcoming = date >= _today;

    // Stages always have three distances, so a season's standings cover the same ones throughout.
    // The discipline must therefore list at least three.
    const int distanceCount = v % 3 == 1 && !stage ? 2 : 3;
    for (int k = 0; k < distanceCount; ++k)
        event.distances.push_back(discipline.distances[size_t(k)].name);
    const std::vector<std::string> &startTimes = _words.startTimes;
    const std::string startTime = v % 10 == 7 ? std::string() : startTimes[size_t(v) % startTimes.size()];
    const bool hasLocation = !location.empty() && v % 17 != 5;
    const bool hasOrganizer = !organizer.empty();

    // Optional values are left out of the row rather than written as null.
    Json row = {{"id", event.id}, {"title", title}, {"category", category}, {"startDate", iso(date)}};
    if (!startTime.empty())
        row["startTime"] = startTime;
    if (hasLocation)
        row["location"] = location;
    if (hasOrganizer)
        row["organizer"] = organizer;

    Json registration = Json::object();
    // Stays empty for past events, so the roster size below tests "soon" for upcoming ones only.
    std::string registrationState;
    if (upcoming) {
        // Stages are always kind 0, open for entries.
        const int kind = stage ? 0 : v % 8;
        // Kinds 0 to 3 have a link and a price, 4 a price alone, 5 a link although closed, 6
        // nothing but its state, and 7 an opening date ten days ahead.
        const char *states[] = {"open", "open", "open", "available", "available", "closed", "closed", "soon"};
        registrationState = states[kind];
        registration["state"] = registrationState;
        if (kind <= 3 || kind == 5)
            registration["url"] = path + "/registration";
        if (kind == 7)
            registration["opensAt"] = iso(_today.addDays(10));
        else if (kind <= 4)
            registration["price"] = std::to_string(1500 + 500 * (v % 6)) + " ₽";
    } else if (v % 5 != 0) {
        // For the remaining past events the object stays empty, and the page then has no
        // registration section.
        registration["state"] = "closed";
    }

    // Gives 6 to 115 starters for an upcoming race and 14 to 113 for a past one. For a stage only
    // zero or not zero matters, as makeRoster goes by the pool.
    const int rosterSize = registrationState == "soon" ? 0
                           : upcoming                                  ? 6 + dice.below(110)
                                                                       : 14 + dice.below(100);
    std::vector<Entrant> roster =
        makeRoster(dice.next(), v, rosterSize, stage ? stage->pool : nullptr, distanceCount);

    for (const Entrant &entrant : roster) {
        const Person &person = entrant.person;
        Json participant = {{"bibNumber", entrant.bib}};
        // In every fourth variant, bibs divisible by 7, such as 203, carry a null name and put the
        // full one in fullName, so both forms occur in the data.
        if (v % 4 == 3 && entrant.bib % 7 == 0) {
            participant["name"] = nullptr;
            participant["fullName"] = person.name + " " + person.patronymic;
        } else {
            participant["name"] = person.name;
        }
        if (!person.team.empty())
            participant["team"] = person.team;
        participant["distance"] = event.distances[size_t(entrant.distance)];
        participant["city"] = person.city;
        // Age is the difference of the years, without regard to the birthday, as in the results.
        participant["category"] = ageGroup(person.female, date.year() - person.birthYear);
        if (person.id)
            participant["racerId"] = person.id;
        event.participants.push_back(std::move(participant));
    }
    // Null means the page has no participants section at all, and it takes precedence over
    // "hidden", which does give a section but no count.
    const char *participantsStatus = v % 11 == 3 ? nullptr : v % 6 == 5 ? "hidden" : "available";
    // The pointer is tested first, because building a std::string from null is undefined.
    event.participantsListed = participantsStatus && std::string(participantsStatus) == "available";

    // Results: every finished stage of a series is published, and all but a few annual races.
    event.hasResults = !upcoming && !roster.empty() && (stage || v % 9 != 4);
    // The other few are listed as protocols that have no races yet.
    event.protocolAnnounced = !upcoming && !roster.empty() && !event.hasResults;
    const bool withCells = stage || v % 3 != 0;
    if (event.hasResults) {
        // Each race gets its own seed from the event's generator, so the number of draws inside
        // one race does not affect the next.
        for (int k = 0; k < distanceCount; ++k)
            event.races.push_back(runRace(dice.next(), event, k, discipline.distances[size_t(k)].baseSeconds,
                                          roster, withCells));
    }
    if (stage) {
        event.archiveSlug = stage->slug;
        event.archiveYear = stage->seasonYear;
        event.stageLabel = stage->label;
    }

    Json head = {{"id", event.id},      {"title", title},        {"category", category},
                 {"categoryLabel", discipline.label}, {"startDate", iso(date)}};
    if (!startTime.empty())
        head["startTime"] = startTime;
    if (hasLocation)
        head["location"] = location;
    if (hasOrganizer)
        head["organizer"] = organizer;
    if (v % 19 != 7)
        head["canonicalUrl"] = path;

    Json page = {{"ok", true}, {"event", head}};
    if (!registration.empty())
        page["registration"] = registration;
    // makeProtocolPages adds resultCount to this object later, for events with results.
    page["protocol"] = {{"hasResults", event.hasResults}};
    if (participantsStatus) {
        page["participants"] = {{"status", participantsStatus}};
        if (event.participantsListed)
            page["participants"]["count"] = roster.size();
    }

    // The schedule and the distance list need a time even when none is published, so they fall
    // back on nine o'clock.
    const std::string firstStart = startTime.empty() ? "09:00" : startTime;
    // Remainder 2 gives a schedule with an empty list, 6 gives no schedule key, and the others a
    // full one.
    if (v % 7 == 2) {
        page["schedule"] = {{"items", Json::array()}};
    } else if (v % 7 != 6) {
        Json items = Json::array();
        for (int k = 0; k < distanceCount; ++k) {
            // Distances start 20 minutes apart: 09:00, 09:20, 09:40.
            items.push_back({{"startTime", laterBy(firstStart, 20 * k)},
                             {"title", event.distances[size_t(k)]},
                             {"categories", k == 2 ? Json::array({"Открытая категория"}) : Json(allAgeGroups())}});
        }
        page["schedule"] = {{"items", items}};
    }

    const Json aboutBlock = {{"heading", "О гонке"},
                             {"text", about + (hasLocation ? " Старт и финиш: " + location + "." : "")}};
    Json distanceLines = Json::array();
    for (int k = 0; k < distanceCount; ++k)
        distanceLines.push_back({{"text", event.distances[size_t(k)] + " — старт в " + laterBy(firstStart, 20 * k)}});
    const Json distancesBlock = {{"heading", "Дистанции"}, {"items", distanceLines}};
    Json kit = Json::array();
    for (const std::string &item : discipline.equipment)
        kit.push_back({{"text", item}});
    // The four layouts cover the shapes a block can take: with a heading, without one, with a null
    // heading, and with text or a list.
    switch (v % 4) {
    case 0:
        page["description"] =
            Json::array({aboutBlock, distancesBlock, {{"heading", "Что взять с собой"}, {"items", kit}}});
        break;
    case 1:
        // The doubled braces make an object with one key. A single pair of braces around the key
        // and the text would be read as a two-element array.
        page["description"] = Json::array({{{"text", aboutBlock["text"]}}, distancesBlock});
        break;
    case 2:
        page["description"] = Json::array({{{"heading", nullptr}, {"items", kit}}, aboutBlock});
        break;
    default:
        page["description"] = Json::array({aboutBlock});
        break;
    }

    Json links = Json::array();
    // Links appear on the page in the order of these calls.
    const auto link = [&links](const char *type, const std::string &url, const char *title) {
        links.push_back({{"type", type}, {"url", url}, {"title", title}});
    };
    if (v % 3 != 2)
        link("rules", path + "/rules", "Положение");
    if (hasOrganizer)
        link("organizer", path + "/organizer", "Организатор");
    if (v % 2 == 0)
        link("details", path + "/details", "Подробнее");
    if (stage)
        link("series", "/series/" + stage->slug, "Серия");
    if (v % 4 == 1)
        link("announcement", path + "/announcement", "Анонс");
    if (v % 5 == 2)
        link("event", path + "/organizer-page", "Страница события у организатора");
    if (v % 13 == 0)
        link("telegram", path + "/chat", "Чат участников");
    page["links"] = links;

    event.row = std::move(row);
    event.page = std::move(page);
    _events.push_back(std::move(event));
    // Pushed together with the event, so _rosters[i] belongs to _events[i]; makeDemoRegistrations
    // pairs them by that index.
    _rosters.push_back(std::move(roster));
}

// One start of a race: times from each entrant's pace with a little luck, a
// few who do not finish, places overall and within the age group.
Catalogue::Race Catalogue::runRace(unsigned long long seed, const Event &event, int distance, int yardstick,
                                   const std::vector<Entrant> &roster, bool withCells)
{
    Dice dice(seed);
    Race race;
    // The last digit is the distance: event 1001 has races 10011, 10012 and 10013.
    race.id = event.id * 10 + distance + 1;
    // Counts from 1 within the event. For series stages makeArchives replaces it with the number
    // within the season.
    race.index = distance + 1;
    race.title = event.distances[size_t(distance)];
    // Points into the caller's roster, which stays unchanged during the run.
    struct Run
    {
        const Entrant *entrant;
        int seconds;
        bool finished;
        const char *status;
    };
    std::vector<Run> runs;
    for (const Entrant &entrant : roster) {
        if (entrant.distance != distance)
            continue;
        // Base time by pace by luck, with the fraction dropped: 7200 seconds at pace 1.1 and luck
        // 1.0 give 7920, printed as 2:12:00.
        const int seconds = int(yardstick * entrant.person.pace * dice.between(0.96, 1.06));
        // About 5 percent drop out and 1 percent are disqualified. The 0.06 bound stands in both
        // the finished flag and the status, and the two must change together.
        const double fate = dice.between(0.0, 1.0);
        runs.push_back({&entrant, seconds, fate >= 0.06,
                        fate < 0.05 ? "Сошёл" : fate < 0.06 ? "Дисквалифицирован" : "Финиш"});
    }
    // Finishers come first by time, then the rest by bib. This puts the winner in front whenever
    // anyone finished, which the leader's time below depends on.
    std::stable_sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        if (a.finished != b.finished)
            return a.finished;
        return a.finished ? a.seconds < b.seconds : a.entrant->bib < b.entrant->bib;
    });
    // A missing group starts at 0, so its first finisher gets place 1.
    std::map<std::string, int> categoryPlaces;
    int place = 0;
    const int leader = runs.empty() ? 0 : runs.front().seconds;
    for (const Run &run : runs) {
        const Person &person = run.entrant->person;
        const bool finished = run.finished;
        const std::string group = ageGroup(person.female, event.date.year() - person.birthYear);
        Json result = Json::object();
        // Those who did not finish have no place key, and the standings and histories test for its
        // presence. Equal times still get consecutive places.
        if (finished)
            result["place"] = ++place;
        result["participant"] = person.name;
        if (person.id)
            result["racerId"] = person.id;
        result["bibNumber"] = run.entrant->bib;
        if (!person.team.empty())
            result["team"] = person.team;
        result["city"] = person.city;
        result["distance"] = race.title;
        result["category"] = group;
        result["totalTime"] = finished ? Json(clockTime(run.seconds)) : Json(nullptr);
        result["status"] = run.status;
        if (withCells) {
            // Stands for whatever does not apply: place and time without a finish, a missing team,
            // and the gap of the leader or of anyone with the same time.
            const std::string dash = "—";
            result["cells"] = Json::array({
                cell("Место", finished ? Json(place) : Json(dash)),
                cell("Номер", run.entrant->bib),
                cell("Участник", person.name),
                cell("Команда", person.team.empty() ? dash : person.team),
                cell("Город", person.city),
                cell("Категория", group),
                cell("Место в категории", finished ? Json(++categoryPlaces[group]) : Json(dash)),
                cell("Время", finished ? clockTime(run.seconds) : dash),
                cell("Отставание", finished && run.seconds > leader ? timeGap(run.seconds - leader) : dash),
            });
        }
        race.results.push_back(std::move(result));
    }
    return race;
}

void Catalogue::makeArchives()
{
    for (const Vocabulary::Series &cup : _words.series) {
        Archive archive;
        archive.slug = cup.slug;
        // Sorted from the newest year down, the order in which the seasons are listed.
        std::set<int, std::greater<>> years;
        for (const Event &event : _events) {
            if (event.archiveSlug == cup.slug)
                years.insert(event.archiveYear);
        }
        // These totals cover the stage races alone; the standings tables are not counted.
        int resultCount = 0;
        int raceCount = 0;
        Json pageYears = Json::array();
        for (int year : years) {
            Season season;
            season.year = year;
            std::vector<Event *> stages;
            // Upcoming stages have no results and are skipped, though their year is still listed.
            for (Event &event : _events) {
                if (event.archiveSlug == cup.slug && event.archiveYear == year && event.hasResults)
                    stages.push_back(&event);
            }
            std::sort(stages.begin(), stages.end(), [](const Event *a, const Event *b) { return a->date < b->date; });

            for (Event *stage : stages) {
                for (Race &race : stage->races) {
                    // Changes the race inside the event itself, so the event's protocol page shows
                    // the same number as the archive. With three races to a stage, the third
                    // stage's first race becomes 7.
                    race.index = int(season.tables.size()) + 1;
                    season.tables.push_back({race.index, stage->stageLabel + " · " + race.title, race.results});
                    resultCount += int(race.results.size());
                    ++raceCount;
                }
            }

            // Standings of the season, one table per distance.
            for (const Vocabulary::Distance &distance : _words.discipline(cup.category).distances) {
                struct Standing
                {
                    Json result;
                    int points = 0;
                    int stages = 0;
                };
                std::map<std::string, Standing> standings;
                for (const Event *stage : stages) {
                    for (const Race &race : stage->races) {
                        // Races are matched to a distance by name, which works because the events
                        // copied their distance names from this same list.
                        if (race.title != distance.name)
                            continue;
                        for (const Json &result : race.results) {
                            // Racers are matched by id and guests by name, and the prefixes keep
                            // the two kinds of key apart.
                            const std::string key = result.contains("racerId")
                                                        ? "racer " + result["racerId"].dump()
                                                        : "guest " + result["participant"].get<std::string>();
                            Standing &standing = standings[key];
                            // Stages come in date order, so the row kept is from the latest start
                            // and supplies the team, city and category shown in the standings.
                            standing.result = result;
                            // Starting counts as a stage even without a finish; points need a
                            // place.
                            ++standing.stages;
                            if (result.contains("place"))
                                standing.points += _words.stagePointsFor(result["place"].get<int>());
                        }
                    }
                }
                if (standings.empty())
                    continue;
                // The map is ordered by key, so its values are copied out to be sorted by points.
                std::vector<Standing> order;
                for (auto &[key, standing] : standings)
                    order.push_back(standing);
                // Most points first, with equal points ordered by name; the places still run on
                // without ties.
                std::sort(order.begin(), order.end(), [](const Standing &a, const Standing &b) {
                    if (a.points != b.points)
                        return a.points > b.points;
                    return compareNames(a.result["participant"].get<std::string>(),
                                        b.result["participant"].get<std::string>()) < 0;
                });
                Table table;
                // Standings continue the numbering after the stage tables of the season.
                table.index = int(season.tables.size()) + 1;
                table.title = "Генеральная классификация · " + distance.name;
                int place = 0;
                for (const Standing &standing : order) {
                    const Json &last = standing.result;
                    Json result = {{"place", ++place}, {"participant", last["participant"]}};
                    if (last.contains("racerId"))
                        result["racerId"] = last["racerId"];
                    if (last.contains("team"))
                        result["team"] = last["team"];
                    result["category"] = last["category"];
                    result["points"] = standing.points;
                    // 21 points read "21 очко", 22 "22 очка" and 25 "25 очков".
                    result["status"] = counted(standing.points, "очко", "очка", "очков");
                    // The standings come from another timing service, which writes its
                    // column titles in capitals.
                    result["cells"] = Json::array({
                        cell("МЕСТО", place),
                        cell("УЧАСТНИК", last["participant"]),
                        cell("КОМАНДА", last.value("team", std::string("—"))),
                        cell("ГОРОД", last["city"]),
                        cell("КАТЕГОРИЯ", last["category"]),
                        cell("ЭТАПОВ", standing.stages),
                        cell("ОЧКИ", standing.points),
                    });
                    table.results.push_back(std::move(result));
                }
                season.tables.push_back(std::move(table));
            }

            Json tables = Json::array();
            for (const Table &table : season.tables) {
                tables.push_back(
                    {{"index", table.index}, {"title", table.title}, {"resultCount", table.results.size()}});
            }
            pageYears.push_back({{"year", year}, {"tables", tables}});
            archive.seasons.push_back(std::move(season));
        }
        // The first series has announced its next season, which has no tables yet.
        if (&cup == &_words.series.front() && !years.empty()) {
            // The set runs downwards, so its first element is the newest year. The new season is
            // put at the front of all three lists to keep them newest first.
            const int next = *years.begin() + 1;
            years.insert(next);
            pageYears.insert(pageYears.begin(), Json{{"year", next}, {"tables", Json::array()}});
            archive.seasons.insert(archive.seasons.begin(), Season{next, {}});
        }
        archive.entry = {{"type", "archive"},
                         {"slug", cup.slug},
                         {"title", cup.title},
                         {"years", Json(std::vector<int>(years.begin(), years.end()))},
                         {"resultCount", resultCount},
                         {"raceCount", raceCount}};
        archive.page = {{"ok", true},
                        {"slug", cup.slug},
                        {"title", cup.title},
                        {"category", cup.category},
                        {"organizer", cup.organizer},
                        {"years", pageYears}};
        _archives.push_back(std::move(archive));
    }
}

void Catalogue::makeProtocolPages()
{
    for (Event &event : _events) {
        // Every event gets a protocol page; one without results has an empty list of races.
        Json protocol = {{"ok", true},
                         {"event", {{"id", event.id}, {"title", event.title}, {"startDate", iso(event.date)}}}};
        if (!event.archiveSlug.empty()) {
            protocol["source"] = "series_archive";
            protocol["archive"] = {{"slug", event.archiveSlug}, {"year", event.archiveYear}};
        } else {
            protocol["source"] = "event";
        }
        Json races = Json::array();
        for (const Race &race : event.races) {
            races.push_back({{"id", race.id},
                             {"index", race.index},
                             {"title", race.title},
                             {"resultCount", race.results.size()}});
        }
        protocol["races"] = races;
        event.protocol = protocol;
        if (event.hasResults) {
            size_t count = 0;
            for (const Race &race : event.races)
                count += race.results.size();
            // Completes the page addEvent built. The key is absent when there are no results.
            event.page["protocol"]["resultCount"] = count;
        }
    }
}

void Catalogue::makeRacerHistories()
{
    const std::vector<std::string> &bioOpenings = _words.bioOpenings;
    const std::vector<std::string> &bioFacts = _words.bioFacts;
    // Made in the order of _people, so the racer with a given id sits at id - 1 while the results
    // are handed out below.
    for (const Person &person : _people) {
        Racer racer;
        racer.id = person.id;
        racer.name = person.name;
        racer.team = person.team;
        _racers.push_back(racer);
    }
    for (const Event &event : _events) {
        for (const Race &race : event.races) {
            for (const Json &result : race.results) {
                // Guests have no racerId and no history.
                if (!result.contains("racerId"))
                    continue;
                Json entry = {{"eventId", event.id},
                              {"title", event.title},
                              {"date", iso(event.date)},
                              {"distance", race.title},
                              {"category", result["category"]}};
                if (result.contains("place"))
                    entry["place"] = result["place"];
                // Null for a start without a finish, whereas place is then left out entirely.
                entry["time"] = result["totalTime"];
                entry["status"] = result["status"];
                // Older protocols were imported without a page of their own on the site.
                if (event.id % 4 != 0)
                    entry["url"] = "/events/" + std::to_string(event.id) + "/results";
                _racers[size_t(result["racerId"].get<int>() - 1)].results.push_back(std::move(entry));
            }
        }
    }

    for (Racer &racer : _racers) {
        const Person &person = _people[size_t(racer.id - 1)];
        // Dates are ISO text, so comparing strings sorts by day, here latest first. The stable
        // sort keeps the event order within one day.
        std::stable_sort(racer.results.begin(), racer.results.end(), [](const Json &a, const Json &b) {
            return a["date"].get<std::string>() > b["date"].get<std::string>();
        });
        racer.profile = {{"id", racer.id}, {"name", racer.name}};
        if (!racer.team.empty())
            racer.profile["team"] = racer.team;
        racer.profile["city"] = person.city;
        racer.profile["birthYear"] = person.birthYear;
        if (racer.id == 7) {
            // One long biography, to show how the page cuts it.
            std::string bio;
            // Pairs openings and facts by position, so there must be at least as many facts as
            // openings.
            for (size_t k = 0; k < bioOpenings.size(); ++k)
                bio += bioOpenings[k] + " " + bioFacts[k] + " ";
            racer.profile["bio"] = bio.substr(0, bio.size() - 1);
        } else if (racer.id % 3 != 0) {
            // Racers whose id divides by 3 have no biography. For the rest the remainders wrap
            // around the lists: racer 4 takes opening 4 and fact 2 when both lists are longer than
            // that.
            racer.profile["bio"] = bioOpenings[size_t(racer.id) % bioOpenings.size()] + " "
                                   + bioFacts[size_t(racer.id / 2) % bioFacts.size()];
        }

        const int starts = int(racer.results.size());
        racer.card = {{"id", "racer-" + std::to_string(racer.id)},
                      {"type", "card"},
                      {"items",
                       {{{"type", "text"}, {"style", "title"}, {"text", racer.name}},
                        {{"type", "text"}, {"text", racer.team.empty() ? person.city : racer.team}},
                        {{"type", "text"},
                         {"style", "link"},
                         {"text", starts ? counted(starts, "старт", "старта", "стартов") + " →" : "Пока без стартов"}}}}};
    }
    // From here on the position no longer follows from the id, so this sort has to come after the
    // last access by id - 1.
    std::sort(_racers.begin(), _racers.end(),
              [](const Racer &a, const Racer &b) { return compareNames(a.name, b.name) < 0; });
}

void Catalogue::makeProtocolEntries()
{
    for (const Archive &archive : _archives)
        _protocolEntries.push_back(archive.entry);
    // After the archives come single events, latest first. Series stages are listed here too,
    // besides their archive.
    std::vector<const Event *> published;
    for (const Event &event : _events) {
        if (event.hasResults || event.protocolAnnounced)
            published.push_back(&event);
    }
    std::stable_sort(published.begin(), published.end(),
                     [](const Event *a, const Event *b) { return a->date > b->date; });
    for (const Event *event : published) {
        // Stays 0 for an announced protocol, which has no races yet.
        size_t results = 0;
        for (const Race &race : event->races)
            results += race.results.size();
        _protocolEntries.push_back({{"type", "event"},
                                    {"eventId", event->id},
                                    {"title", event->title},
                                    {"startDate", iso(event->date)},
                                    {"category", event->category},
                                    {"resultCount", results},
                                    {"raceCount", event->races.size()}});
    }
}

void Catalogue::makeDemoRegistrations()
{
    // Points into _events and _rosters, which do not change while the registrations are made.
    struct Entry
    {
        const Event *event;
        const Entrant *entrant;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < _events.size(); ++i) {
        for (const Entrant &entrant : _rosters[i]) {
            if (entrant.person.id == demoRacerId)
                entries.push_back({&_events[i], &entrant});
        }
    }
    // Races ahead first, nearest first; then past races, latest first.
    const QDate today = _today;
    std::stable_sort(entries.begin(), entries.end(), [today](const Entry &a, const Entry &b) {
        const bool aAhead = a.event->date >= today;
        const bool bAhead = b.event->date >= today;
        // Races ahead form one group and past ones another, and the two are sorted in opposite
        // directions. Today counts as ahead, as in addEvent.
        if (aAhead != bAhead)
            return aAhead;
        return aAhead ? a.event->date < b.event->date : a.event->date > b.event->date;
    });

    int k = 0;
    for (const Entry &entry : entries) {
        const Event &event = *entry.event;
        // The id follows from the event, 71001 for event 1001, and is unique because the demo
        // racer stands at most once in a roster.
        Json registration = {{"id", 70000 + event.id},
                             {"eventId", event.id},
                             {"eventTitle", event.title},
                             {"startDate", iso(event.date)},
                             {"distance", event.distances[size_t(entry.entrant->distance)]}};
        // Every tenth registration has no category, to show that the key is optional.
        if (k % 10 != 9)
            registration["category"] = ageGroup(false, event.date.year() - 1988);
        // Every way a registration can stand, in turn: cancelled, paid, imported
        // by the organiser, paid with a slot credit, and the payment states.
        const int kind = k % 9;
        registration["status"] = kind == 0 ? "canceled" : "confirmed";
        // Indexed by kind, so it needs exactly nine entries. The null at 7 leaves paymentStatus
        // out.
        const char *payment[] = {"refunded", "paid", "imported", "unpaid", "pending",
                                 "unpaid",   "paid", nullptr,    "partially_paid"};
        if (payment[kind])
            registration["paymentStatus"] = payment[kind];
        // True for the refunded and the first paid kind; kind 6 also says paid but is not
        // confirmed.
        registration["paymentConfirmed"] = kind <= 1;
        registration["slotCreditApplied"] = kind == 2 || kind == 3;
        _demoRegistrations.push_back(std::move(registration));
        ++k;
    }
}
