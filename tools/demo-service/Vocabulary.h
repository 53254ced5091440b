#pragma once

#include <string>
#include <vector>

// The words the demo world is made of: people, teams, towns, the annual races
// and the two race series. Kept as data in data/*.json, compiled into the
// program as resources and read at start; Catalogue combines them.
struct Vocabulary
{
    struct Distance
    {
        std::string name;
        int baseSeconds = 0; // a strong amateur's time, the yardstick for generated results
    };

    struct Discipline
    {
        std::string category; // the value of "category" in requests and replies
        std::string label;
        std::vector<Distance> distances;
        std::vector<std::string> equipment; // "what to bring" list of the race page
    };

    struct AnnualRace
    {
        std::string title;
        std::string category;
        std::string location; // empty: the organiser has not announced the venue yet
        std::string organizer; // empty: no organiser named
        std::string about;
    };

    struct Series
    {
        std::string slug;
        std::string title;
        std::string category;
        std::string organizer;
        std::string region;
        std::vector<std::string> stageTowns; // one stage per town, in season order
    };

    // The racer behind the demo account, the same on every run.
    struct Rider
    {
        std::string name; // surname first
        std::string patronymic;
        bool female = false;
        int birthYear = 0;
        std::string team;
        std::string city;
        double pace = 1.0;
    };

    std::vector<std::string> maleFirstNames;
    std::vector<std::string> femaleFirstNames;
    // Male forms; every one of them takes "а" for the female form.
    std::vector<std::string> surnames;
    std::vector<std::string> malePatronymics;
    std::vector<std::string> femalePatronymics;
    std::vector<std::string> teams;
    std::vector<std::string> cities;
    std::vector<std::string> bioOpenings;
    std::vector<std::string> bioFacts;
    Rider demoRider;
    std::vector<Discipline> disciplines;
    std::vector<AnnualRace> annualRaces;
    std::vector<Series> series;
    std::vector<std::string> startTimes; // of races that announce one, in turn
    std::vector<int> stagePoints;        // series points for places 1, 2, ...
    int pointsBeyondTable = 0;           // for any place after those

    // Reads the data compiled into the program; throws std::runtime_error
    // naming the file and the fault when it is missing or malformed.
    static Vocabulary load();

    const Discipline &discipline(const std::string &category) const;
    int stagePointsFor(int place) const;
};
