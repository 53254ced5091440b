#pragma once

#include "Vocabulary.h"

#include <QDate>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// The demo world: races, their participants and results, the series archives,
// the racers with their histories and the demo rider's registrations. Built
// once at start by rules, from the vocabulary (data/*.json) and a fixed seed:
// every run shows the same people and races; only the dates follow "today",
// with about half of the races still ahead. The dates decide which races are
// past, the age groups and the seasons, so the world is made at start rather
// than stored.
// The replies are kept ready-made as JSON; the service only filters and pages.
class Catalogue
{
public:
    Catalogue(QDate today, Vocabulary words);

    struct Race
    {
        int id = 0;
        int index = 0; // the table's index in its archive season, for series stages
        std::string title;
        Json results = Json::array();
    };

    struct Event
    {
        int id = 0;
        std::string title;
        std::string category;
        QDate date;
        Json row;      // calendar entry
        Json page;     // race page reply
        Json protocol; // protocol page reply
        bool participantsListed = false;
        Json participants = Json::array();
        bool hasResults = false;
        // Listed among the protocols before its races are published.
        bool protocolAnnounced = false;
        std::vector<std::string> distances;
        std::vector<Race> races;
        // Stages of a series publish their results in the series archive.
        std::string archiveSlug;
        int archiveYear = 0;
        std::string stageLabel;
    };

    struct Table
    {
        int index = 0;
        std::string title;
        Json results = Json::array();
    };

    struct Season
    {
        int year = 0;
        std::vector<Table> tables;
    };

    struct Archive
    {
        std::string slug;
        Json entry; // results catalogue entry
        Json page;  // archive page reply
        std::vector<Season> seasons;
    };

    struct Racer
    {
        int id = 0;
        std::string name;
        std::string team;
        Json profile;
        Json card; // racer catalogue card of the layout document
        Json results = Json::array(); // newest first
    };

    // The racer behind the demo account (see DemoService).
    static constexpr int demoRacerId = 1;
    // A racer who starts in every race and every series, so that one racer's
    // history takes more than one page.
    static constexpr int veteranRacerId = 2;

    QDate today() const { return _today; }
    const std::vector<Event> &events() const { return _events; }
    const std::vector<Archive> &archives() const { return _archives; }
    const std::vector<Racer> &racers() const { return _racers; } // in alphabetical order
    const Json &protocolEntries() const { return _protocolEntries; }
    const Json &demoRegistrations() const { return _demoRegistrations; }

    const Event *event(int id) const;
    const Archive *archive(const std::string &slug) const;
    const Racer *racer(int id) const;

private:
    struct Person
    {
        int id = 0; // 0: a guest who is not in the racer catalogue
        std::string name; // surname first, as protocols write it
        std::string patronymic;
        bool female = false;
        int birthYear = 0;
        std::string team;
        std::string city;
        double pace = 1.0; // multiplies the distance's yardstick time
    };

    struct Entrant
    {
        Person person;
        int bib = 0;
        int distance = 0;
    };

    struct SeriesStage
    {
        std::string slug;
        int seasonYear = 0;
        std::string label; // "Этап 2 · Кириллов"
        const std::vector<int> *pool = nullptr; // the racers who ride this series
    };

    void makeRacers();
    void makeEvents();
    void addEvent(const std::string &title, const std::string &category, const std::string &location,
                  const std::string &organizer, const std::string &about, QDate date,
                  const SeriesStage *stage);
    std::vector<Entrant> makeRoster(unsigned long long seed, int variant, int size,
                                    const std::vector<int> *pool, int distanceCount) const;
    static Race runRace(unsigned long long seed, const Event &event, int distance, int yardstick,
                        const std::vector<Entrant> &roster, bool withCells);
    void makeArchives();
    void makeProtocolPages();
    void makeRacerHistories();
    void makeProtocolEntries();
    void makeDemoRegistrations();

    QDate _today;
    Vocabulary _words;
    std::vector<Person> _people; // index = racer id - 1
    std::vector<Event> _events;
    std::vector<std::vector<Entrant>> _rosters; // parallel to _events
    std::vector<std::vector<int>> _seriesPools;
    std::vector<Archive> _archives;
    std::vector<Racer> _racers;
    Json _protocolEntries = Json::array();
    Json _demoRegistrations = Json::array();
    unsigned long long _seed = 0x4b455354524f57ULL;
};
